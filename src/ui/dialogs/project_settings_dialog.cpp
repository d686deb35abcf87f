#include "ui/dialogs/project_settings_dialog.hpp"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/store/app_store.hpp"
#include "ui/dialogs/dialog_fields.hpp"

namespace zelkora {

ProjectSettingsDialog::ProjectSettingsDialog(AppStore& store, QWidget* window)
    : ModalDialog(window, Options{448, false, false}), store_(store) {
    const std::string locale = store_.state().locale;
    setTitle(text(locale, "projectSettings.title"));
    setDescription(text(locale, "projectSettings.description"));
    bodyLayout()->setContentsMargins(24, 20, 24, 20);
    name_ = dialogLineEdit(body());
    name_->setPlaceholderText(text(locale, "common.unnamedProject"));
    bodyLayout()->addWidget(labelledInput(body(), text(locale, "projectSettings.name"), name_));
    auto* cancel = outlineButton(text(locale, "common.cancel"));
    ok_ = solidButton(text(locale, "common.ok"));
    addFooterButton(cancel);
    addFooterButton(ok_);
    connect(cancel, &QPushButton::clicked, this, &ProjectSettingsDialog::cancel);
    connect(ok_, &QPushButton::clicked, this, &ProjectSettingsDialog::accept);
    connect(name_, &QLineEdit::returnPressed, this, &ProjectSettingsDialog::accept);
    connect(this, &ModalDialog::dismissed, this, &ProjectSettingsDialog::cancel);

    shownName_ = store_.state().project.projectName;
    name_->setText(QString::fromStdString(shownName_));
    // While open, the working copy follows the stored name when that changes.
    subscription_ = store_.subscribe(field::ProjectName, [this](FieldMask) {
        const std::string& now = store_.state().project.projectName;
        if (now == shownName_) return;
        shownName_ = now;
        name_->setText(QString::fromStdString(now));
    });
}

void ProjectSettingsDialog::accept() {
    // Stored exactly as typed: not trimmed, possibly empty.
    store_.setProjectName(name_->text().toStdString());
    store_.setProjectSettingsOpen(false);
}

void ProjectSettingsDialog::cancel() { store_.setProjectSettingsOpen(false); }

}  // namespace zelkora
