// ChainHeaderDialog: edits a working copy of the active chain's header; only Save changes the store.
#pragma once

#include "core/model/records.hpp"
#include "core/store/subscription.hpp"
#include "ui/dialogs/modal_dialog.hpp"

// Forward declarations are enough here, since the header holds these widgets only through
// pointers.
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;

namespace zelkora {

class AppStore;
class DateField;

class ChainHeaderDialog : public ModalDialog {
    Q_OBJECT
public:
    ChainHeaderDialog(AppStore& store, QWidget* window);

    void save();
    void cancel();

private:
    void showWorkingCopy();
    void arrange(bool narrow);

    AppStore& store_;
    Subscription subscription_;
    ChainHeader working_;
    QGridLayout* grid_ = nullptr;
    QList<QWidget*> cells_;
    // Starts at −1, which equals neither value of arrange's bool argument, so it can mark that no
    // layout has been chosen yet.
    int arrangedNarrow_ = -1;
    QLineEdit* interfaceId_ = nullptr;
    QComboBox* axis_ = nullptr;
    QLineEdit* description_ = nullptr;
    QLineEdit* documentCode_ = nullptr;
    QLineEdit* designers_ = nullptr;
    QLineEdit* version_ = nullptr;
    DateField* date_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace zelkora
