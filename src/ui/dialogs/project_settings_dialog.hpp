// ProjectSettingsDialog: the project's name and its unit of length, edited as a working copy and
// stored by OK; Convert Lengths turns every length of the project into the other unit at once.
#pragma once

#include "core/store/subscription.hpp"
#include "ui/dialogs/modal_dialog.hpp"

class QComboBox;
class QLabel;
class QLineEdit;

namespace zelkora {

class AppStore;

class ProjectSettingsDialog : public ModalDialog {
    Q_OBJECT
public:
    ProjectSettingsDialog(AppStore& store, QWidget* window);

    void accept();
    void cancel();

private:
    AppStore& store_;
    Subscription subscription_;
    std::string shownName_;
    QLineEdit* name_ = nullptr;
    QPushButton* ok_ = nullptr;
    QComboBox* unit_ = nullptr;
    QPushButton* convert_ = nullptr;
    void showUnit();
};

}  // namespace zelkora
