// Small building blocks of the dialogs: a label 6 px above its input, 32 px text inputs, and the
// footer buttons.
#pragma once

#include <QString>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace zelkora {

class AppStore;

// A cell with the label over the input.
QWidget* labelledInput(QWidget* parent, const QString& label, QWidget* input);
QLineEdit* dialogLineEdit(QWidget* parent);
// The footer buttons, in the palette the store puts in force.
QPushButton* solidButton(AppStore& store, const QString& text);
QPushButton* outlineButton(AppStore& store, const QString& text);
QString text(const std::string& locale, const char* key);

}  // namespace zelkora
