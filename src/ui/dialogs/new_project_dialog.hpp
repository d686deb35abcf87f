// NewProjectDialog: asks for a name and replaces the project with a new one.
#pragma once

#include "ui/dialogs/modal_dialog.hpp"

class QLineEdit;

namespace zelkora {

class AppStore;

class NewProjectDialog : public ModalDialog {
    Q_OBJECT
public:
    NewProjectDialog(AppStore& store, QWidget* window);

    void accept();

signals:
    void finished();

private:
    AppStore& store_;
    QLineEdit* name_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace zelkora
