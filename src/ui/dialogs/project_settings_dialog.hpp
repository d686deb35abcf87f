// ProjectSettingsDialog: the project's name, edited as a working copy and stored by OK.
#pragma once

#include "ui/dialogs/modal_dialog.hpp"

class QLineEdit;

namespace zelkora {

class AppStore;

class ProjectSettingsDialog : public ModalDialog {
    Q_OBJECT
public:
    ProjectSettingsDialog(AppStore& store, QWidget* window);
    ~ProjectSettingsDialog() override;

    QLineEdit* nameEdit() const { return name_; }
    QPushButton* okButton() const { return ok_; }
    void accept();
    void cancel();

private:
    AppStore& store_;
    int token_ = -1;
    std::string shownName_;
    QLineEdit* name_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace zelkora
