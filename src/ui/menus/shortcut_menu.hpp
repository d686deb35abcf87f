// A drop-down menu whose shortcut texts (what follows the tab in an item's text) are drawn in the
// muted colour with wide letter spacing, which style sheets cannot say for that column.
#pragma once

#include <QMenu>

namespace zelkora {

class ShortcutMenu : public QMenu {
    Q_OBJECT
public:
    using QMenu::QMenu;

    // Right padding of an item, as the window's style sheet gives it (QMenu::item).
    static constexpr int ITEM_RIGHT_PADDING = 24;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace zelkora
