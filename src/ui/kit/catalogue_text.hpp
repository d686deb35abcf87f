// A catalogue text as the widgets show it.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "core/i18n/translate.hpp"

namespace zelkora {

inline QString catalogueText(std::string_view locale, std::string_view key) {
    return QString::fromStdString(translate(locale, key));
}

}  // namespace zelkora
