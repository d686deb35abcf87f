// LayoutButtons: reset, and in the explorer view the three pane toggles, at the right of the top bar.
#pragma once

#include <QToolButton>
#include <QWidget>

#include "core/store/app_store.hpp"

namespace zelkora {

class LayoutButtons : public QWidget {
    Q_OBJECT
public:
    // The buttons are named LayoutButton; each has its action's accessible name.
    LayoutButtons(AppStore& store, QWidget* parent = nullptr);

private:
    void refresh();
    void refreshIcons();
    QToolButton* makeButton();

    AppStore& store_;
    Subscription subscription_;
    QToolButton* reset_;
    QToolButton* sidebar_;
    QToolButton* bottom_;
    QToolButton* preview_;
};

}  // namespace zelkora
