#include "ui/layout/layout_icons.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zelkora {

namespace {

QPixmap draw(LayoutIcon kind, const QColor& color, bool filled, int px) {
    const qreal scale = px / 16.0;
    QPixmap pm(px, px);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    QPen pen(color, 1.0);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF frame(1.5, 2.5, 13, 11);
    switch (kind) {
        case LayoutIcon::Reset:
            p.drawRoundedRect(QRectF(1.5, 1.5, 5.5, 13), 1.5, 1.5);
            p.drawRoundedRect(QRectF(9, 1.5, 5.5, 5.5), 1.5, 1.5);
            p.drawRoundedRect(QRectF(9, 9, 5.5, 5.5), 1.5, 1.5);
            break;
        case LayoutIcon::Sidebar:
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

}  // namespace

QIcon layoutIcon(LayoutIcon kind, const QColor& normal, const QColor& active) {
    QIcon icon;
    for (int px : {16, 32}) {
        icon.addPixmap(draw(kind, normal, false, px), QIcon::Normal, QIcon::Off);
        icon.addPixmap(draw(kind, active, false, px), QIcon::Active, QIcon::Off);
        icon.addPixmap(draw(kind, active, true, px), QIcon::Normal, QIcon::On);
        icon.addPixmap(draw(kind, active, true, px), QIcon::Active, QIcon::On);
    }
    return icon;
}

}  // namespace zelkora
