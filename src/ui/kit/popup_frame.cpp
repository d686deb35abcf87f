#include "ui/kit/popup_frame.hpp"

#include <QPainter>

#include "ui/theme/theme_palette.hpp"

namespace zelkora {

PopupFrame::PopupFrame(QWidget* parent) : QWidget(parent, Qt::Popup) { setAttribute(Qt::WA_DeleteOnClose); }

void PopupFrame::paintEvent(QPaintEvent*) {
    const ThemePalette& pal = currentPalette();
    QPainter p(this);
    p.fillRect(rect(), pal.popover);
    p.setPen(pal.border);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace zelkora
