// The bar above the window's panels that tells what happened to the remembered work (kept aside,
// store locked, restored later). It never blocks: the user reads it, copies the path and closes it.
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

private:
    void refresh();
    void restyle();

    AppStore& store_;
    Subscription subscription_;
    QLabel* label_;
    QToolButton* close_;
};

// The text of a notice in a locale.
std::string storeNoticeText(const StoreNotice& notice, const std::string& locale);

}  // namespace zelkora
