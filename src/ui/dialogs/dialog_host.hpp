// DialogHost: shows the workspace dialog the store names as open over the window, and closes it
// when the store no longer does. The menus and buttons open dialogs through the store only.
#pragma once

#include <QObject>
#include <QPointer>

#include "core/store/app_state.hpp"
#include "core/store/subscription.hpp"

class QWidget;

namespace zelkora {

class AppStore;
class HostServices;
class ModalDialog;

class DialogHost : public QObject {
    Q_OBJECT
public:
    DialogHost(AppStore& store, HostServices& host, QWidget* window);

private:
    void sync();
    ModalDialog* make(Dialog dialog);

    AppStore& store_;
    HostServices& host_;
    QWidget* window_;
    Subscription subscription_;
    QPointer<ModalDialog> shown_;
    Dialog shownKind_ = Dialog::None;
};

}  // namespace zelkora
