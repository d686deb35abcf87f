// Conversion of OKLCH colours (as written in style sheets) to sRGB.
#pragma once

#include <QColor>

namespace zelkora {

struct Srgb {
    double r = 0, g = 0, b = 0;  // gamma-encoded, 0..1 (clipped)
};

// lightness 0..1, chroma, hue in degrees.
Srgb oklchToSrgb(double lightness, double chroma, double hueDegrees);
QColor oklchColor(double lightness, double chroma, double hueDegrees, double alpha = 1.0);

}  // namespace zelkora
