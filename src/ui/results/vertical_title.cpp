/*
 * Paints a title down the widget's height. runsOf splits the text into runs: each CJK or fullwidth
 * character becomes its own run, drawn upright in a square cell one line high, while other
 * characters are grouped and drawn turned 90 degrees. sizeHint adds up the same run lengths, so
 * the widget's height matches what paintEvent draws; its width is one line height. setText updates
 * the geometry as well as repainting, because the length depends on the text.
 */
#include "ui/results/vertical_title.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <vector>

namespace zelkora {
namespace {

// Covers the CJK blocks from radicals to unified ideographs, CJK compatibility ideographs, and
// halfwidth and fullwidth forms. It tests a single UTF-16 unit, so surrogate halves count as not
// upright.
bool isUpright(QChar c) {
    const ushort u = c.unicode();
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF);
}

struct Run {
    QString text;
    bool upright;
};

// The "|| up" clause gives every upright character its own run, while consecutive other characters
// merge. For example, "Ab中文x" gives "Ab", "中", "文" and "x".
std::vector<Run> runsOf(const QString& text) {
    std::vector<Run> runs;
    for (QChar c : text) {
        const bool up = isUpright(c);
        if (runs.empty() || runs.back().upright != up || up)
            runs.push_back({QString(c), up});
        else
            runs.back().text += c;
    }
    return runs;
}

// 1.0 px of spacing on a 10 px font is 0.1 em.
QFont titleFont(const QFont& base) {
    QFont f = base;
    f.setPixelSize(10);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);  // 0.1 em
    return f;
}

}  // namespace

VerticalTitle::VerticalTitle(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void VerticalTitle::setText(const QString& text) {
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void VerticalTitle::setColour(const QColor& colour) {
    colour_ = colour;
    update();
}

QSize VerticalTitle::sizeHint() const {
    const QFontMetricsF fm(titleFont(font()));
    double length = 0;
    // An upright run adds one line height and a turned run adds its advance; both sizes are
    // rounded up so the text is not clipped.
    for (const Run& run : runsOf(text_)) length += run.upright ? fm.height() : fm.horizontalAdvance(run.text);
    return {static_cast<int>(std::ceil(fm.height())), static_cast<int>(std::ceil(length))};
}

void VerticalTitle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont f = titleFont(font());
    painter.setFont(f);
    painter.setPen(colour_);
    const QFontMetricsF fm(f);
    const double lineHeight = fm.height();
    // Centres the one-line-high column in the widget's width.
    const double x0 = (width() - lineHeight) / 2;
    double y = 0;
    for (const Run& run : runsOf(text_)) {
        if (run.upright) {
            const QRectF cell(x0, y, lineHeight, lineHeight);
            painter.drawText(cell, Qt::AlignCenter, run.text);
            y += lineHeight;
        } else {
            // Turned a quarter clockwise: the baseline runs downwards near the left of the cell and
            // the letters' tops face right.
            const double advance = fm.horizontalAdvance(run.text);
            painter.save();
            // After the 90-degree rotation, the glyph tops point right. Putting the baseline at x0
            // plus the descent makes descenders end at x0 and ascenders reach about x0 plus the
            // line height. save and restore keep the rotation from affecting later cells.
            painter.translate(x0 + fm.descent(), y);
            painter.rotate(90);
            painter.drawText(QPointF(0, 0), run.text);
            painter.restore();
            y += advance;
        }
    }
}

}  // namespace zelkora
