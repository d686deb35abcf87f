/*
 * Builds the light and dark palettes once each, on first request, from OKLCH values, and records
 * which one the application was last styled with.
 */
#include "ui/theme/theme_palette.hpp"

#include "ui/theme/oklch.hpp"

namespace zelkora {

namespace {

// Zero chroma makes the hue irrelevant, so these are neutral greys running from black at 0 to
// white at 1.
QColor grey(double lightness, double alpha = 1.0) { return oklchColor(lightness, 0, 0, alpha); }

ThemePalette makeLight() {
    ThemePalette p;
    p.dark = false;
    p.background = grey(1.0);
    p.foreground = grey(0.145);
    p.popover = grey(1.0);
    p.primary = grey(0.205);
    p.primaryForeground = grey(0.985);
    p.muted = p.accent = p.secondary = grey(0.97);
    p.mutedForeground = grey(0.556);
    p.accentForeground = grey(0.205);
    p.border = p.input = grey(0.922);
    p.ring = grey(0.708);
    p.destructive = oklchColor(0.577, 0.245, 27.325);
    p.selection = oklchColor(0.546, 0.245, 262.881);
    p.sidebar = grey(0.985);
    p.chart2 = grey(0.556);
    return p;
}

ThemePalette makeDark() {
    ThemePalette p;
    p.dark = true;
    p.background = grey(0.145);
    p.foreground = grey(0.985);
    p.popover = grey(0.205);
    p.primary = grey(0.922);
    p.primaryForeground = grey(0.205);
    p.muted = p.accent = p.secondary = grey(0.269);
    p.mutedForeground = grey(0.708);
    p.accentForeground = grey(0.985);
    // The dark theme's border and input are translucent white, so they lighten whatever surface
    // lies beneath them.
    p.border = grey(1.0, 0.1);
    p.input = grey(1.0, 0.15);
    p.ring = grey(0.556);
    p.destructive = oklchColor(0.704, 0.191, 22.216);
    p.selection = oklchColor(0.623, 0.214, 259.815);
    p.sidebar = grey(0.205);
    p.chart2 = grey(0.556);
    return p;
}

}  // namespace

const ThemePalette& lightPalette() {
    // A function-local static is built on the first call and lives to the end of the program, so
    // the returned reference and any pointer to it stay valid.
    static const ThemePalette p = makeLight();
    return p;
}

const ThemePalette& darkPalette() {
    static const ThemePalette p = makeDark();
    return p;
}

namespace {
const ThemePalette* inForce = nullptr;
}

// Light until setPaletteInForce has been called.
const ThemePalette& currentPalette() { return inForce ? *inForce : lightPalette(); }

// Only the address is kept: the palette passed must outlive every later currentPalette call, as
// the two statics above do.
void setPaletteInForce(const ThemePalette& palette) { inForce = &palette; }

}  // namespace zelkora
