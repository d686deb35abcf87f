// The bar that tells what happened to the remembered work (kept aside, store locked, restored later).
// It never blocks: the user reads it, copies the path and closes it. A notice there at the first frame
// sits above the window's panels; one raised later floats over the window's foot instead, so nothing
// the user is about to click moves.
#pragma once

#include <QFrame>

#include "core/store/app_store.hpp"

class QLabel;
class QToolButton;

namespace zelkora {

class StoreNoticeBar : public QFrame {
    Q_OBJECT
public:
    explicit StoreNoticeBar(AppStore& store, QWidget* parent = nullptr);

    QString text() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void restyle();
    void startFloating();
    void place();

    AppStore& store_;
    Subscription subscription_;
    QLabel* label_;
    QToolButton* close_;
    bool floating_ = false;
};

// The text of a notice in a locale.
std::string storeNoticeText(const StoreNotice& notice, const std::string& locale);

}  // namespace zelkora
