/*
 * A ModalDialog asking for a project name. OK, or Enter in the field, passes the typed text to the
 * store as a new project. Every way out, including Cancel, Escape, the overlay and ×, ends in
 * finished().
 */
#include "ui/dialogs/new_project_dialog.hpp"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/store/app_store.hpp"
#include "ui/dialogs/dialog_fields.hpp"

namespace zelkora {

NewProjectDialog::NewProjectDialog(AppStore& store, QWidget* window)
    : ModalDialog(store, window, store.state().locale, Options{448, false, false}), store_(store) {
    const std::string locale = store_.state().locale;
    setTitle(text(locale, "newProject.title"));
    setDescription(text(locale, "newProject.description"));
    bodyLayout()->setContentsMargins(24, 20, 24, 20);
    name_ = dialogLineEdit(body());
    name_->setPlaceholderText(text(locale, "common.unnamedProject"));
    bodyLayout()->addWidget(labelledInput(body(), text(locale, "newProject.name"), name_));
    auto* cancel = outlineButton(appStore(), text(locale, "common.cancel"));
    ok_ = solidButton(appStore(), text(locale, "common.ok"));
    addFooterButton(cancel);
    addFooterButton(ok_);
    connect(cancel, &QPushButton::clicked, this, &NewProjectDialog::finished);
    // dismissed() is handled like Cancel: nothing is stored.
    connect(this, &ModalDialog::dismissed, this, &NewProjectDialog::finished);
    connect(ok_, &QPushButton::clicked, this, &NewProjectDialog::accept);
    connect(name_, &QLineEdit::returnPressed, this, &NewProjectDialog::accept);
}

void NewProjectDialog::accept() {
    // The store trims the name and falls back to the unnamed-project text.
    store_.newProject(name_->text().toStdString());
    emit finished();
}

}  // namespace zelkora
