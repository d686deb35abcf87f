// Colour helpers of the results views.
#pragma once

#include <QColor>
#include <QString>

#include "ui/theme/colour.hpp"

namespace zelkora {

struct ThemePalette;

// The verdict colours: text and background for OK and NOT OK, in the light or the dark theme.
struct VerdictColours {
    QColor text;
    QColor background;
};
VerdictColours okColours(bool dark);
VerdictColours notOkColours(bool dark);

// The results panel's one style sheet, set on the panel before its parts are made: each part
// takes its look by object name from here instead of a sheet of its own, so that building the
// panel polishes every widget once and a theme switch re-polishes the panel once.
QString resultsPanelSheet(const ThemePalette& p);

}  // namespace zelkora
