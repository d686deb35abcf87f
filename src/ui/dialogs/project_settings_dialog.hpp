// ProjectSettingsDialog: the project's name, edited as a working copy and stored by OK.
#pragma once

#include "core/store/subscription.hpp"
#include "ui/dialogs/modal_dialog.hpp"

class QLineEdit;

namespace zelkora {

class AppStore;

class ProjectSettingsDialog : public ModalDialog {
    Q_OBJECT
public:
    ProjectSettingsDialog(AppStore& store, QWidget* window);

    QLineEdit* nameEdit() const { return name_; }
    QPushButton* okButton() const { return ok_; }
    void accept();
    void cancel();

private:
    AppStore& store_;
    Subscription subscription_;
    std::string shownName_;
    QLineEdit* name_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace zelkora
