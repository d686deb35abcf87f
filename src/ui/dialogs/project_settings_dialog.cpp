/*
 * A ModalDialog holding a working copy of the project's name and length unit. The field and combo
 * box are filled from the store and follow its changes while the dialog is open. OK writes both
 * back and closes the dialog through the store; Cancel, Escape, the overlay and × close it without
 * storing. The Convert button acts at once, independent of OK, converting to the unit opposite the
 * stored one.
 */
#include "ui/dialogs/project_settings_dialog.hpp"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/i18n/translate.hpp"
#include "core/store/app_store.hpp"
#include "ui/dialogs/dialog_fields.hpp"
#include "ui/kit/button_styles.hpp"

namespace zelkora {

ProjectSettingsDialog::ProjectSettingsDialog(AppStore& store, QWidget* window)
    : ModalDialog(store, window, store.state().locale, Options{448, false, false}), store_(store) {
    const std::string locale = store_.state().locale;
    setTitle(text(locale, "projectSettings.title"));
    setDescription(text(locale, "projectSettings.description"));
    bodyLayout()->setContentsMargins(24, 20, 24, 20);
    name_ = dialogLineEdit(body());
    name_->setPlaceholderText(text(locale, "common.unnamedProject"));
    bodyLayout()->addWidget(labelledInput(body(), text(locale, "projectSettings.name"), name_));
    // The unit the lengths are read in; changing it changes no number, converting does.
    unit_ = new QComboBox(body());
    unit_->setObjectName(QStringLiteral("lengthUnit"));
    unit_->addItem(text(locale, "projectSettings.unitMm"));
    unit_->addItem(text(locale, "projectSettings.unitIn"));
    unit_->setAccessibleName(text(locale, "projectSettings.lengthUnit"));
    bodyLayout()->addSpacing(12);
    bodyLayout()->addWidget(labelledInput(body(), text(locale, "projectSettings.lengthUnit"), unit_));
    auto* hint = new QLabel(text(locale, "projectSettings.unitHint"), body());
    hint->setWordWrap(true);
    bodyLayout()->addWidget(hint);
    convert_ = new QPushButton(body());
    convert_->setObjectName(QStringLiteral("convertLengths"));
    styleOutlineButton(convert_, store_, 32);
    bodyLayout()->addWidget(convert_, 0, Qt::AlignLeft);
    connect(convert_, &QPushButton::clicked, this, [this] {
        // The target is the opposite of the stored unit, not of the combo box's unsaved choice;
        // e.g. stored millimetres convert to inches.
        const LengthUnit other =
            store_.state().project.lengthUnit == LengthUnit::Inch ? LengthUnit::Millimetre : LengthUnit::Inch;
        store_.convertLengths(other);
    });
    auto* cancel = outlineButton(appStore(), text(locale, "common.cancel"));
    ok_ = solidButton(appStore(), text(locale, "common.ok"));
    addFooterButton(cancel);
    addFooterButton(ok_);
    connect(cancel, &QPushButton::clicked, this, &ProjectSettingsDialog::cancel);
    connect(ok_, &QPushButton::clicked, this, &ProjectSettingsDialog::accept);
    connect(name_, &QLineEdit::returnPressed, this, &ProjectSettingsDialog::accept);
    connect(this, &ModalDialog::dismissed, this, &ProjectSettingsDialog::cancel);

    // shownName_ records the name last copied into the field, so notifications that leave the
    // stored name as shown do not overwrite what the user typed.
    shownName_ = store_.state().project.projectName;
    name_->setText(QString::fromStdString(shownName_));
    // While open, the working copy follows the stored name when that changes.
    showUnit();
    subscription_ = store_.subscribe(field::ProjectName | field::LengthUnit, [this](FieldMask changed) {
        // A stored unit change resets the combo box to that unit, dropping an unsaved choice, and
        // relabels the Convert button.
        if (changed & field::LengthUnit) showUnit();
        if (!(changed & field::ProjectName)) return;
        const std::string& now = store_.state().project.projectName;
        if (now == shownName_) return;
        shownName_ = now;
        name_->setText(QString::fromStdString(now));
    });
}

void ProjectSettingsDialog::showUnit() {
    const std::string& locale = store_.state().locale;
    const bool inch = store_.state().project.lengthUnit == LengthUnit::Inch;
    // Index 1 is inches and 0 millimetres, the order the items were added; accept reads the same
    // mapping back.
    unit_->setCurrentIndex(inch ? 1 : 0);
    convert_->setText(QString::fromStdString(
        translate(locale, "projectSettings.convertLengths", {{"unit", std::string(inch ? "mm" : "in")}})));
}

void ProjectSettingsDialog::accept() {
    // Stored exactly as typed: not trimmed, possibly empty.
    store_.setProjectName(name_->text().toStdString());
    store_.setLengthUnit(unit_->currentIndex() == 1 ? LengthUnit::Inch : LengthUnit::Millimetre);
    store_.closeDialog(Dialog::ProjectSettings);
}

// Nothing from the working copy is stored.
void ProjectSettingsDialog::cancel() { store_.closeDialog(Dialog::ProjectSettings); }

}  // namespace zelkora
