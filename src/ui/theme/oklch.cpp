#include "ui/theme/oklch.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zelkora {

namespace {

double encodeSrgb(double linear) {
    // Symmetric about zero, as for any extended sRGB value, then clipped to the gamut.
    const double a = std::abs(linear);
    const double v = a <= 0.0031308 ? 12.92 * a : 1.055 * std::pow(a, 1.0 / 2.4) - 0.055;
    return std::clamp(std::copysign(v, linear), 0.0, 1.0);
}

}  // namespace

Srgb oklchToSrgb(double lightness, double chroma, double hueDegrees) {
    const double h = hueDegrees * std::numbers::pi / 180.0;
    const double a = chroma * std::cos(h);
    const double b = chroma * std::sin(h);

    // OKLab to non-linear LMS, then cube.
    const double l_ = lightness + 0.3963377773761749 * a + 0.2158037573099136 * b;
    const double m_ = lightness - 0.1055613458156586 * a - 0.0638541728258133 * b;
    const double s_ = lightness - 0.0894841775298119 * a - 1.2914855480194092 * b;
    const double l = l_ * l_ * l_;
    const double m = m_ * m_ * m_;
    const double s = s_ * s_ * s_;

    // LMS to linear sRGB.
    const double r = 4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s;
    const double g = -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s;
    const double bl = -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s;
    return {encodeSrgb(r), encodeSrgb(g), encodeSrgb(bl)};
}

QColor oklchColor(double lightness, double chroma, double hueDegrees, double alpha) {
    const Srgb c = oklchToSrgb(lightness, chroma, hueDegrees);
    QColor out = QColor::fromRgbF(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b),
                                  static_cast<float>(alpha));
    return out;
}

}  // namespace zelkora
