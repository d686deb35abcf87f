// A figure in the tool's JSON: the shortest number, or a text where JSON has no number ("NA",
// "Infinity", "NaN"). Every command writes its figures this way.
#pragma once

#include <cmath>
#include <string_view>

#include "core/format/number_format.hpp"
#include "core/model/records.hpp"
#include "core/persistence/json_writer.hpp"

namespace zelkora::cli {

inline void jsonFigure(json::ObjectWriter& o, std::string_view key, const NumberOrNA& v) {
    if (v.isNA()) {
        o.text(key, "NA");
    } else if (std::isfinite(v.number())) {
        o.number(key, v.number());
    } else {
        o.text(key, formatShortest(v.number()));
    }
}

}  // namespace zelkora::cli
