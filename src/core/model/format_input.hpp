// The model's number-or-NA as the shared number formats take it. It lives with the model so that
// the formats stay below every other part of the core.
#pragma once

#include "core/format/number_format.hpp"
#include "core/model/records.hpp"

namespace zelkora {

inline FormatInput formatInputOf(const NumberOrNA& v) {
    return v.isNA() ? FormatInput::na() : FormatInput::of(*v.value);
}

}  // namespace zelkora
