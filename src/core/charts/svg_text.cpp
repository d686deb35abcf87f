#include "core/charts/svg_text.hpp"

#include "core/format/number_format.hpp"

namespace zelkora {

std::string svgNum(double v) { return formatShortest(v); }

std::string escapeXml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            case '\t':
            case '\n':
            case '\r':
                out += c;
                break;
            default:
                // Other control characters are not allowed in XML at all; they would void the picture.
                if (static_cast<unsigned char>(c) >= 0x20) out += c;
        }
    }
    return out;
}

void PathData::moveTo(double x, double y) {
    d_ += 'M';
    d_ += svgNum(x);
    d_ += ' ';
    d_ += svgNum(y);
}

void PathData::lineTo(double x, double y) {
    d_ += 'L';
    d_ += svgNum(x);
    d_ += ' ';
    d_ += svgNum(y);
}

void PathData::close() { d_ += 'Z'; }

}  // namespace zelkora
