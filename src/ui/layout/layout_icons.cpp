/*
 * Draws the layout button icons with QPainter whenever Qt asks for them. layoutIcon wraps a
 * LayoutIconEngine that holds the icon kind and two colours. Qt calls the engine with a size, mode
 * and state, and scaledPixmap renders a fresh pixmap through draw(). In Disabled mode that pixmap
 * is greyed by the application style. draw() scales the painter so every shape is laid out on a
 * 16-unit grid whatever the pixel size.
 */
#include "ui/layout/layout_icons.hpp"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

namespace zelkora {

namespace {

QPixmap draw(LayoutIcon kind, const QColor& color, bool filled, int px) {
    // For example, px 32 gives scale 2, so the 1-unit pen strokes 2 px and the 13×11 frame covers
    // 26×22 px.
    const qreal scale = px / 16.0;
    QPixmap pm(px, px);
    // A transparent background leaves only the strokes and the fill visible on the button.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    QPen pen(color, 1.0);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // This outline is shared by the three pane icons; each divider sits 4 units in from one edge.
    const QRectF frame(1.5, 2.5, 13, 11);
    switch (kind) {
        case LayoutIcon::Reset:
            p.drawRoundedRect(QRectF(1.5, 1.5, 5.5, 13), 1.5, 1.5);
            p.drawRoundedRect(QRectF(9, 1.5, 5.5, 5.5), 1.5, 1.5);
            p.drawRoundedRect(QRectF(9, 9, 5.5, 5.5), 1.5, 1.5);
            break;
        case LayoutIcon::Sidebar:
            // The fill is painted before the outline so the stroke lies on top of the filled
            // pane's edge.
            if (filled) p.fillRect(QRectF(frame.left(), frame.top(), 4, frame.height()), color);
            p.drawRoundedRect(frame, 1.5, 1.5);
            p.drawLine(QPointF(frame.left() + 4, frame.top()), QPointF(frame.left() + 4, frame.bottom()));
            break;
        case LayoutIcon::BottomPanel:
            if (filled) p.fillRect(QRectF(frame.left(), frame.bottom() - 4, frame.width(), 4), color);
            p.drawRoundedRect(frame, 1.5, 1.5);
            p.drawLine(QPointF(frame.left(), frame.bottom() - 4), QPointF(frame.right(), frame.bottom() - 4));
            break;
        case LayoutIcon::Preview:
            if (filled) p.fillRect(QRectF(frame.right() - 4, frame.top(), 4, frame.height()), color);
            p.drawRoundedRect(frame, 1.5, 1.5);
            p.drawLine(QPointF(frame.right() - 4, frame.top()), QPointF(frame.right() - 4, frame.bottom()));
            break;
    }
    return pm;
}

// Draws the icon at the size asked for, when it is asked for: the buttons keep no pixmaps.
class LayoutIconEngine : public QIconEngine {
public:
    LayoutIconEngine(LayoutIcon kind, const QColor& normal, const QColor& active)
        : kind_(kind), normal_(normal), active_(active) {}

    QIconEngine* clone() const override { return new LayoutIconEngine(*this); }

    // Icons are square, taking the smaller side: a 24×16 request gives 16×16.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int px = qMin(size.width(), size.height());
        return {px, px};
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        // The size is in device pixels already; the scale is the density the pixmap is shown at.
        const int px = qMax(1, qMin(size.width(), size.height()));
        // The pane is filled while it is shown; hover and the shown state draw in the active colour.
        const bool on = state == QIcon::On;
        QPixmap pm = draw(kind_, on || mode == QIcon::Active ? active_ : normal_, on, px);
        if (mode == QIcon::Disabled) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pm = QApplication::style()->generatedIconPixmap(QIcon::Disabled, pm, &option);
        }
        // A 32 px pixmap at scale 2 is then shown at 16 logical pixels.
        pm.setDevicePixelRatio(scale);
        return pm;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // On a ratio-2 device a 16×16 rect asks for a 32×32 pixmap, which is drawn back into the
        // rect.
        const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size() * scale, mode, state, scale));
    }

private:
    LayoutIcon kind_;
    QColor normal_;
    QColor active_;
};

}  // namespace

// The QIcon takes ownership of the engine.
QIcon layoutIcon(LayoutIcon kind, const QColor& normal, const QColor& active) {
    return QIcon(new LayoutIconEngine(kind, normal, active));
}

}  // namespace zelkora
