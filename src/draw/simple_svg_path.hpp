// The path data and number readers of the direct SVG drawing.
#pragma once

#include <string_view>
#include <vector>

#include "draw/simple_svg_document.hpp"

namespace zelkora::simple_svg {

// One number at the front of s (SVG number syntax); s is advanced past it.
bool takeNumber(std::string_view& s, double& out);
// Blanks and at most one comma.
void skipSeparators(std::string_view& s);
// A path's "d": false for anything it does not read (the document then goes to librsvg).
bool parsePathData(std::string_view d, std::vector<PathOp>& ops);

}  // namespace zelkora::simple_svg
