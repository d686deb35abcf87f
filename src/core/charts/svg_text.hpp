// Small writers shared by the chart and diagram SVG builders.
#pragma once

#include <string>
#include <string_view>

namespace zelkora {

// A coordinate or length for an attribute or path data: the shortest form that reads back to the
// same double. Non-finite values never reach here (the builders refuse such input).
std::string svgNum(double v);

// Text content or attribute value with &, <, >, " and ' escaped: labels carry user-typed part codes.
std::string escapeXml(std::string_view text);

// Path data builder: "M14 124L20.5 80Z".
class PathData {
public:
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void close();
    const std::string& str() const { return d_; }

private:
    std::string d_;
};

}  // namespace zelkora
