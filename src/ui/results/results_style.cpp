#include "ui/results/results_style.hpp"

#include "ui/theme/oklch.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {

VerdictColours okColours(bool dark) {
    return {dark ? oklchColor(0.792, 0.209, 151.711) : oklchColor(0.627, 0.194, 149.214),
            oklchColor(0.723, 0.219, 149.579, 0.15)};
}

VerdictColours notOkColours(bool dark) {
    return {dark ? oklchColor(0.704, 0.191, 22.216) : oklchColor(0.577, 0.245, 27.325),
            oklchColor(0.637, 0.237, 25.331, 0.15)};
}

QString resultsPanelSheet(const ThemePalette& p) {
    const QString border = cssColour(p.border);
    const QString fg = cssColour(p.foreground);
    const QString mutedFg = cssColour(p.mutedForeground);
    QString s = QStringLiteral(
                    "QWidget#resultsExpanded { background: %1; border-left: 1px solid %2; }"
                    " QWidget#resultsHeader { background: transparent; border-bottom: 1px solid %2; }"
                    " QScrollArea#resultsScroll, QWidget#resultsContent,"
                    " QScrollArea#resultsScroll > QWidget > QWidget { background: transparent; }"
                    " QScrollArea#resultsScroll > #qt_scrollarea_viewport { background: transparent; }"
                    " QWidget#resultsSeparator { background: %2; }"
                    " QWidget#resultsStrip { background: %3; border-left: 1px solid %2; }")
                    .arg(cssColour(p.muted, 0.1), border, cssColour(p.muted, 0.2));
    s += QStringLiteral(
             " QLabel#resultsTitle, QLabel#figureLabel { color: %1; }"
             " QLabel#resultsSectionTitle, QLabel#figureValue { color: %2; }"
             " QLabel#figureHint { color: %3; }"
             " QLabel#simulationStatus, QLabel#simulationNote { color: %1; font-size: 11px; }")
             .arg(mutedFg, fg, cssColour(p.mutedForeground, 0.8));
    s += QStringLiteral(
             " QToolButton#showDistribution, QToolButton#showContributions { color: %1;"
             " border: 1px solid transparent; border-radius: 4px; padding: 2px 8px; font-size: 11px; }"
             " QToolButton#showDistribution:checked, QToolButton#showContributions:checked { color: %2;"
             " background: %3; border-color: %4; }")
             .arg(mutedFg, fg, cssColour(p.background), border);
    s += QStringLiteral(
             " QProgressBar#simulationProgress { background: %1; border: none; border-radius: 2px; }"
             " QProgressBar#simulationProgress::chunk { background: %2; border-radius: 2px; }")
             .arg(cssColour(p.muted), cssColour(p.primary));
    return s;
}

}  // namespace zelkora
