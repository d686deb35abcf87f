// ChainToolbar: the full-width strip directly above the table / diagram split, with Add Dimension
// Row at its right end.
#pragma once

#include <QWidget>

#include "core/store/subscription.hpp"

class QPushButton;

namespace zelkora {

class AppStore;

class ChainToolbar : public QWidget {
    Q_OBJECT
public:
    ChainToolbar(AppStore& store, QWidget* parent = nullptr);

signals:
    // After a row was appended through the button, for the table to bring it into view.
    void rowAdded();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppStore& store_;
    Subscription subscription_;
    QPushButton* addRow_ = nullptr;
};

}  // namespace zelkora
