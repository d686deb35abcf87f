// AboutDialog: product name, authors, version, build date and the download page.
#pragma once

#include "ui/dialogs/modal_dialog.hpp"

namespace zelkora {

class AppStore;
class HostServices;

class AboutDialog : public ModalDialog {
    Q_OBJECT
public:
    AboutDialog(AppStore& store, HostServices& host, QWidget* window);

signals:
    void finished();

private:
    QPushButton* download_ = nullptr;
};

}  // namespace zelkora
