#include "ui/help/article_objects.hpp"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontDatabase>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <algorithm>

#include "ui/help/article_page.hpp"
#include "ui/help/help_pictures.hpp"

namespace zelkora {

namespace {

// Where Qt puts the baseline in a middle-aligned inline object: that many pixels above its vertical
// centre for the font. Measured once per font from a laid-out line, so it holds whatever Qt's own
// rule is.
qreal middleOffset(const QFont& font) {
    static QHash<QString, qreal> offsets;
    const QString key = font.key();
    auto it = offsets.find(key);
    if (it != offsets.end()) return *it;
    QTextDocument probe;
    constexpr int H = 1000;
    QImage tall(1, H, QImage::Format_ARGB32_Premultiplied);
    probe.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("probe")), tall);
    QTextCursor c(&probe);
    QTextImageFormat img;
    img.setName(QStringLiteral("probe"));
    img.setWidth(1);
    img.setHeight(H);
    img.setFont(font);
    img.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    c.insertImage(img);
    probe.setTextWidth(100);
    probe.documentLayout()->documentSize();
    const QTextLayout* layout = probe.begin().layout();
    qreal offset = 0;
    if (layout && layout->lineCount() > 0) offset = layout->lineAt(0).ascent() - H / 2.0;
    offsets.insert(key, offset);
    return offset;
}

struct InlineBox {
    QSizeF size;     // the object's box as Qt lays it out
    QRectF picture;  // where the formula is drawn, relative to the box's top left
};

// An inline formula sits with its own baseline on the line's: its box is made tall enough on both
// sides of the middle that Qt's middle alignment puts the two baselines together.
InlineBox inlineBox(const FormulaMetrics& m, qreal em, const QFont& font) {
    const qreal w = m.width * em, a = m.ascent * em, d = m.depth * em;
    const qreal mid = middleOffset(font);
    const qreal half = std::max(a - mid, d + mid);
    const qreal baseline = half + mid;  // from the top of the box
    return {QSizeF(w, 2 * half), QRectF(0, baseline - a, w, a + d)};
}

class HelpObjects : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;

    QSizeF intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) override {
        const QString name = format.stringProperty(P_NAME);
        const qreal avail = std::max<qreal>(1, doc->textWidth() > 0 ? doc->textWidth() : ARTICLE_MAX_WIDTH);
        if (format.objectType() == FIGURE_OBJECT) {
            const QSizeF natural = figureSize(name);
            if (natural.isEmpty()) return {0, 0};
            const qreal w = std::min(natural.width(), avail - 2);
            return {w + 2, natural.height() * w / natural.width() + 2};
        }
        const auto m = formulaMetrics(name);
        if (!m) return {0, 0};
        const qreal em = format.doubleProperty(P_EM);
        if (format.boolProperty(P_DISPLAY)) {
            // A display formula wider than the article is scaled down to fit it.
            const qreal w = m->width * em;
            const qreal s = w > avail ? avail / w : 1.0;
            return {w * s, (m->ascent + m->depth) * em * s};
        }
        return inlineBox(*m, em, format.toCharFormat().font()).size;
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int pos,
                    const QTextFormat& format) override {
        const QString name = format.stringProperty(P_NAME);
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        if (format.objectType() == FIGURE_OBJECT) {
            const QRectF frame = rect.adjusted(0.5, 0.5, -0.5, -0.5);
            QPainterPath rounded;
            rounded.addRoundedRect(frame, 6, 6);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->fillPath(rounded, format.colorProperty(P_GROUND));
            painter->setClipPath(rounded);
            const QRectF inner = rect.adjusted(1, 1, -1, -1);
            const QImage image = figureImage(name, inner.size(), dpr);
            if (!image.isNull()) painter->drawImage(inner.topLeft(), image);
            painter->setClipping(false);
            painter->setPen(QPen(format.colorProperty(P_BORDER), 1));
            painter->drawPath(rounded);
            painter->restore();
            return;
        }
        const auto m = formulaMetrics(name);
        if (!m) return;
        QRectF target = rect;
        if (!format.boolProperty(P_DISPLAY)) {
            // Qt draws a middle-aligned object centred on its line's box, not by the ascent it was
            // laid out with: the line's baseline is found from that box.
            const qreal em = format.doubleProperty(P_EM);
            const QTextBlock block = doc->findBlock(pos);
            const QTextLine line =
                block.layout() ? block.layout()->lineForTextPosition(pos - block.position()) : QTextLine();
            qreal baseline =
                rect.top() + inlineBox(*m, em, format.toCharFormat().font()).picture.top() + m->ascent * em;
            if (line.isValid())
                baseline = rect.top() - (line.ascent() + line.descent() - rect.height()) / 2 + line.ascent();
            target =
                QRectF(rect.left(), baseline - m->ascent * em, m->width * em, (m->ascent + m->depth) * em);
        }
        const QImage image = formulaImage(name, format.colorProperty(P_COLOUR), target.size(), dpr);
        if (!image.isNull()) painter->drawImage(target.topLeft(), image);
    }
};

}  // namespace

// The em of a formula beside text in this font. TeX's fonts have a small x-height (0.442 em) beside
// the interface font's; as MathJax does in a browser, the formula is scaled until the two match.
qreal mathEm(const QFont& font) {
    const qreal px = font.pixelSize() > 0 ? font.pixelSize() : TEXT_PX;
    const qreal scale = QFontMetricsF(font).xHeight() / (0.442 * px);
    return px * std::clamp(scale, 1.0, 1.3);
}

QFont familyFont(qreal px, int weight) {
    QFont f = QApplication::font();
    f.setPixelSize(qRound(px));
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

QFont monoFont(qreal px) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(qRound(px));
    return f;
}

void registerArticleObjects(QTextDocument* doc) {
    auto* objects = new HelpObjects(doc);
    doc->documentLayout()->registerHandler(MATH_OBJECT, objects);
    doc->documentLayout()->registerHandler(FIGURE_OBJECT, objects);
}

}  // namespace zelkora

#include "article_objects.moc"
