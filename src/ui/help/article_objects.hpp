// The help article's text objects (formulas and figures drawn inside the laid-out text) and the
// type sizes and fonts the builder and the widget share.
#pragma once

#include <QFont>
#include <QTextFormat>

class QTextDocument;

namespace zelkora {

inline constexpr int MATH_OBJECT = QTextFormat::UserObject + 1;
inline constexpr int FIGURE_OBJECT = QTextFormat::UserObject + 2;
inline constexpr int P_NAME = QTextFormat::UserProperty + 1;     // formula key or figure address
inline constexpr int P_DISPLAY = QTextFormat::UserProperty + 2;  // a display formula
inline constexpr int P_EM = QTextFormat::UserProperty + 3;       // the em of the formula in pixels
inline constexpr int P_COLOUR = QTextFormat::UserProperty + 4;   // the formula's colour
inline constexpr int P_BORDER = QTextFormat::UserProperty + 5;   // a figure's border colour
inline constexpr int P_GROUND = QTextFormat::UserProperty + 6;   // a figure's background

// The sizes of the element table (pixels).
inline constexpr qreal TEXT_PX = 14;
// Between a bullet and the text of its item.
inline constexpr qreal BULLET_GAP = 8;
inline constexpr qreal LINE_HEIGHT = 162.5;  // relaxed, in percent
inline constexpr qreal SMALL_PX = 12;

// The em of a formula beside text in this font (TeX's small x-height matched to the font's).
qreal mathEm(const QFont& font);
QFont familyFont(qreal px, int weight = QFont::Normal);
QFont monoFont(qreal px);

// Lets the document draw its formula and figure objects; the handler lives as long as the document.
void registerArticleObjects(QTextDocument* doc);

}  // namespace zelkora
