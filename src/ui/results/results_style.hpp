// Colour helpers of the results views.
#pragma once

#include <QColor>
#include <QString>

namespace zelkora {

// A colour for a style sheet, its alpha multiplied by opacity.
QString rgbaCss(const QColor& c, double opacity = 1.0);

// The verdict colours: text and background for OK and NOT OK, in the light or the dark theme.
struct VerdictColours {
    QColor text;
    QColor background;
};
VerdictColours okColours(bool dark);
VerdictColours notOkColours(bool dark);

}  // namespace zelkora
