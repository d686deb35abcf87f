/*
 * Edits the active chain's header through a working copy. Input signals write each typed change
 * into working_, and showWorkingCopy writes working_ back into the inputs. Save sends every field
 * as one HeaderPatch and closes; cancel and dismissal only close. While the dialog is open, a
 * change to the stored header replaces the working copy, unsaved edits included. A window-width
 * watcher switches between the 12-column wide layout and one field per row.
 */
#include "ui/dialogs/chain_header_dialog.hpp"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/store/app_store.hpp"
#include "ui/dialogs/date_field.hpp"
#include "ui/dialogs/dialog_fields.hpp"
#include "ui/workspace/window_width.hpp"

namespace zelkora {
namespace {

// Setting identical text is skipped, so the cursor is not moved. An unfocused field scrolls back
// to its start so a long value shows its beginning.
void showText(QLineEdit* e, const std::string& v) {
    const QString t = QString::fromStdString(v);
    if (e->text() == t) return;
    e->setText(t);
    if (!e->hasFocus()) e->setCursorPosition(0);
}

// Grid places of the fields in the 12-column grid: row, column, span.
struct Place {
    int row, column, span;
};
// One entry per cell, in cells_ order. For example, the description spans columns 4–11 of row 0
// and the notes span all 12 columns of row 2.
constexpr Place WIDE[] = {{0, 0, 2}, {0, 2, 2}, {0, 4, 8}, {1, 0, 3},
                          {1, 3, 3}, {1, 6, 2}, {1, 8, 4}, {2, 0, 12}};

}  // namespace

ChainHeaderDialog::ChainHeaderDialog(AppStore& store, QWidget* window)
    : ModalDialog(store, window, store.state().locale, Options{672, true, true}), store_(store) {
    const std::string locale = store_.state().locale;
    setTitle(text(locale, "chainHeader.title"));
    setDescription(text(locale, "chainHeader.description"));

    QWidget* b = body();
    interfaceId_ = dialogLineEdit(b);
    axis_ = new QComboBox(b);
    axis_->addItems({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")});
    axis_->setFixedHeight(32);
    description_ = dialogLineEdit(b);
    documentCode_ = dialogLineEdit(b);
    designers_ = dialogLineEdit(b);
    version_ = dialogLineEdit(b);
    date_ = new DateField(store, locale, b);
    notes_ = new QPlainTextEdit(b);
    {
        QFont f = notes_->font();
        f.setPixelSize(12);
        notes_->setFont(f);
        // Five lines of text plus 16 px, at least 64: a line spacing of 15 gives 91.
        const int fiveLines = QFontMetrics(f).lineSpacing() * 5 + 16;
        notes_->setFixedHeight(std::max(64, fiveLines));
    }

    auto* gridHolder = new QWidget(b);
    grid_ = new QGridLayout(gridHolder);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(16);
    cells_ << labelledInput(gridHolder, text(locale, "chainHeader.interfaceId"), interfaceId_)
           << labelledInput(gridHolder, text(locale, "chainHeader.axis"), axis_)
           << labelledInput(gridHolder, text(locale, "chainHeader.interfaceDescription"), description_)
           << labelledInput(gridHolder, text(locale, "chainHeader.documentCode"), documentCode_)
           << labelledInput(gridHolder, text(locale, "chainHeader.responsibleDesigners"), designers_)
           << labelledInput(gridHolder, text(locale, "chainHeader.version"), version_)
           << labelledInput(gridHolder, text(locale, "chainHeader.date"), date_)
           << labelledInput(gridHolder, text(locale, "chainHeader.notes"), notes_);
    bodyLayout()->addWidget(gridHolder);
    bodyLayout()->addStretch(1);

    // Text inputs keep exactly what is typed, blanks included.
    connect(interfaceId_, &QLineEdit::textEdited, this,
            [this](const QString& t) { working_.interfaceId = t.toStdString(); });
    connect(description_, &QLineEdit::textEdited, this,
            [this](const QString& t) { working_.calculatedInterface = t.toStdString(); });
    connect(documentCode_, &QLineEdit::textEdited, this,
            [this](const QString& t) { working_.documentCode = t.toStdString(); });
    connect(designers_, &QLineEdit::textEdited, this,
            [this](const QString& t) { working_.responsibleDesigners = t.toStdString(); });
    connect(version_, &QLineEdit::textEdited, this,
            [this](const QString& t) { working_.version = t.toStdString(); });
    // textChanged also fires on setPlainText, so the "showing" flag set by showWorkingCopy keeps
    // that change out of working_.
    connect(notes_, &QPlainTextEdit::textChanged, this, [this] {
        if (notes_->property("showing").toBool()) return;
        working_.notes = notes_->toPlainText().toStdString();
    });
    // Only a choice in the list changes the axis; an empty axis shown as Z stays empty.
    connect(axis_, &QComboBox::activated, this,
            [this](int index) { working_.axis = axis_->itemText(index).toStdString(); });
    date_->setOnChange([this](const QString& v) { working_.date = v.toStdString(); });

    cancel_ = outlineButton(appStore(), text(locale, "common.cancel"));
    save_ = solidButton(appStore(), text(locale, "chainHeader.save"));
    addFooterButton(cancel_);
    addFooterButton(save_);
    connect(cancel_, &QPushButton::clicked, this, &ChainHeaderDialog::cancel);
    connect(save_, &QPushButton::clicked, this, &ChainHeaderDialog::save);
    connect(this, &ModalDialog::dismissed, this, &ChainHeaderDialog::cancel);

    // Runs arrange again whenever the window width changes; under 640 px the fields stack.
    new WindowWidthWatcher(this, [this](int w) { arrange(w < 640); });

    // The working copy starts as the stored header of the active chain.
    working_ = activeHeader(store_.state());
    showWorkingCopy();
    // While open, the working copy follows the stored header when that changes.
    subscription_ = store_.subscribe(field::Header, [this](FieldMask) {
        working_ = activeHeader(store_.state());
        showWorkingCopy();
    });
}

void ChainHeaderDialog::arrange(bool narrow) {
    // arrangedNarrow_ is compared as an int, so the grid is only rebuilt when the layout changes.
    if (arrangedNarrow_ == static_cast<int>(narrow)) return;
    arrangedNarrow_ = narrow;
    // Every cell is taken out before being placed again, so no cell keeps its old place.
    for (QWidget* c : cells_) grid_->removeWidget(c);
    for (int i = 0; i < cells_.size(); ++i) {
        if (narrow) {
            grid_->addWidget(cells_[i], i, 0, 1, 12);
        } else {
            grid_->addWidget(cells_[i], WIDE[i].row, WIDE[i].column, 1, WIDE[i].span);
        }
    }
    // Equal stretch for all 12 columns makes each span's width proportional to its column count.
    for (int c = 0; c < 12; ++c) grid_->setColumnStretch(c, 1);
}

void ChainHeaderDialog::showWorkingCopy() {
    showText(interfaceId_, working_.interfaceId);
    showText(description_, working_.calculatedInterface);
    showText(documentCode_, working_.documentCode);
    showText(designers_, working_.responsibleDesigners);
    showText(version_, working_.version);
    const QString axis = QString::fromStdString(working_.axis);
    // An empty axis is shown as Z (index 2) while working_.axis stays empty.
    int index = axis.isEmpty() ? 2 : axis_->findText(axis);
    if (index < 0) {
        // A value from a file outside the list is shown as it is rather than lost.
        axis_->addItem(axis);
        index = axis_->count() - 1;
    }
    axis_->setCurrentIndex(index);
    date_->setValue(QString::fromStdString(working_.date));
    const QString notes = QString::fromStdString(working_.notes);
    // Notes are only set when they differ, so the text and cursor stay put during an unrelated
    // header change.
    if (notes_->toPlainText() != notes) {
        notes_->setProperty("showing", true);
        notes_->setPlainText(notes);
        notes_->setProperty("showing", false);
    }
}

// Every field goes into the patch, including the project name, which has no input here and is sent
// back as it was read.
void ChainHeaderDialog::save() {
    HeaderPatch p;
    p.projectName = working_.projectName;
    p.responsibleDesigners = working_.responsibleDesigners;
    p.date = working_.date;
    p.calculatedInterface = working_.calculatedInterface;
    p.axis = working_.axis;
    p.interfaceId = working_.interfaceId;
    p.documentCode = working_.documentCode;
    p.version = working_.version;
    p.notes = working_.notes;
    store_.setHeader(p);
    store_.closeDialog(Dialog::ChainHeader);
}

// Closing without a patch drops the working copy.
void ChainHeaderDialog::cancel() { store_.closeDialog(Dialog::ChainHeader); }

}  // namespace zelkora
