/*
 * Builds a fixed 36 px row with the given menu bar at the left, a stretch taking the free width,
 * and the given layout buttons at the right, both centred vertically.
 */
#include "ui/layout/top_bar.hpp"

#include <QHBoxLayout>

#include "ui/layout/layout_buttons.hpp"

namespace zelkora {

TopBar::TopBar(QWidget* menuBar, LayoutButtons* buttons, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TopBar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(36);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 1);  // the bottom pixel is the border
    layout->setSpacing(0);
    layout->addWidget(menuBar, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(buttons, 0, Qt::AlignVCenter);
}

}  // namespace zelkora
