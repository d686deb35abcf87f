// The palette of named colour roles, and the one in force.
#pragma once

#include <QColor>

namespace zelkora {

struct ThemePalette {
    bool dark = false;
    QColor background, foreground, popover, primary, primaryForeground, muted, accent, secondary,
        mutedForeground, accentForeground, border, input, ring, destructive, sidebar, chart2;
    // Selected rows: a hue of its own, since a grey tint over a row reads as disabled.
    QColor selection;
};

// Light and dark palettes, converted from their OKLCH definitions.
const ThemePalette& lightPalette();
const ThemePalette& darkPalette();

// The palette in force: the one the application was last styled with (applyTheme), light before
// that. Views that paint their own colours read it while painting and follow the store's theme
// (followTheme) to paint again.
const ThemePalette& currentPalette();
// Only applyTheme calls it, as it styles the application.
void setPaletteInForce(const ThemePalette& palette);

}  // namespace zelkora
