// A pop-up window in the theme's popover colour with a 1 px border, as menus and the date picker
// open; it deletes itself when closed.
#pragma once

#include <QWidget>

namespace zelkora {

class PopupFrame : public QWidget {
public:
    explicit PopupFrame(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace zelkora
