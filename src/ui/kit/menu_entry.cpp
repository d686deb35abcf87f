#include "ui/kit/menu_entry.hpp"

#include <QKeyEvent>
#include <QPainter>

#include "ui/kit/icons.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {

MenuEntry::MenuEntry(const QString& text, bool current, int height, Icon icon, QWidget* parent)
    : QAbstractButton(parent), height_(height), icon_(std::move(icon)) {
    setText(text);
    setAccessibleName(text);
    setCheckable(true);
    setChecked(current);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);
}

QSize MenuEntry::sizeHint() const {
    return {8 + 16 + 8 + 16 + 8 + fontMetrics().horizontalAdvance(text()) + 12, height_};
}

void MenuEntry::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    setFocus(Qt::MouseFocusReason);
    update();
    QAbstractButton::enterEvent(event);
}

void MenuEntry::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void MenuEntry::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        focusNextPrevChild(event->key() == Qt::Key_Down);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void MenuEntry::paintEvent(QPaintEvent*) {
    const ThemePalette& pal = currentPalette();
    QPainter p(this);
    const bool hot = hovered_ || hasFocus();
    if (hot) p.fillRect(rect(), pal.accent);
    const QColor fg = hot ? pal.accentForeground : pal.foreground;
    const qreal dpr = devicePixelRatioF();
    const int y = (height() - 16) / 2;
    if (isChecked()) p.drawPixmap(QPointF(8, y), lucidePixmap(QStringLiteral("check"), fg, 16, dpr));
    if (icon_) p.drawPixmap(QPointF(32, y), icon_(fg, 16, dpr));
    p.setPen(fg);
    p.drawText(QRect(56, 0, width() - 56, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

}  // namespace zelkora
