// TopBar: the 36 px strip across the top with the menu bar at the left and LayoutButtons at the right.
#pragma once

#include <QWidget>

namespace zelkora {

class LayoutButtons;

class TopBar : public QWidget {
    Q_OBJECT
public:
    TopBar(QWidget* menuBar, LayoutButtons* buttons, QWidget* parent = nullptr);
};

}  // namespace zelkora
