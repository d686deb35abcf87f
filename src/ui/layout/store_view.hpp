// The catalogue text of a key for the store's locale.
#pragma once

#include <QString>

#include "core/i18n/translate.hpp"
#include "core/store/app_store.hpp"
#include "ui/kit/catalogue_text.hpp"

namespace zelkora {

inline QString uiText(const AppStore& store, const char* key) {
    return catalogueText(store.state().locale, key);
}

}  // namespace zelkora
