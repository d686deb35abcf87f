/*
 * Builds the widgets that the dialogs share: a cell with a 12 px medium-weight label stacked 6 px
 * above its input, a 32 px line edit, solid and outline footer buttons 32 px high, and a short
 * name for looking up catalogue text.
 */
#include "ui/dialogs/dialog_fields.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/i18n/translate.hpp"
#include "ui/kit/button_styles.hpp"
#include "ui/kit/catalogue_text.hpp"

namespace zelkora {

QWidget* labelledInput(QWidget* parent, const QString& label, QWidget* input) {
    auto* cell = new QWidget(parent);
    auto* v = new QVBoxLayout(cell);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    auto* l = new QLabel(label, cell);
    QFont f = l->font();
    f.setPixelSize(12);
    f.setWeight(QFont::Medium);
    l->setFont(f);
    // The buddy lets the label's shortcut move focus to the input.
    l->setBuddy(input);
    // The input is moved into the cell, so the cell's parent now owns it.
    input->setParent(cell);
    // The label becomes the input's accessible name only when the caller has not given it one.
    if (input->accessibleName().isEmpty()) input->setAccessibleName(label);
    v->addWidget(l);
    v->addWidget(input);
    return cell;
}

QLineEdit* dialogLineEdit(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setFixedHeight(32);
    QFont f = e->font();
    f.setPixelSize(12);
    e->setFont(f);
    return e;
}

QPushButton* solidButton(AppStore& store, const QString& label) {
    // The button is made without a parent; it gets one when it is added to a layout.
    auto* b = new QPushButton(label);
    styleSolidButton(b, store, 32);
    // With autoDefault off, the button does not take the Enter key when it gets focus.
    b->setAutoDefault(false);
    return b;
}

QPushButton* outlineButton(AppStore& store, const QString& label) {
    auto* b = new QPushButton(label);
    styleOutlineButton(b, store, 32);
    b->setAutoDefault(false);
    return b;
}

QString text(const std::string& locale, const char* key) { return catalogueText(locale, key); }

}  // namespace zelkora
