// The number input of the chain table and the specification form: a one-line text field that
// reports the number read from its text on every keystroke and keeps the text as typed until it
// is left, so "1." or "abc" stay on screen while the store holds 1 or nothing.
#pragma once

#include <QLineEdit>
#include <functional>
#include <optional>

namespace zelkora {

class NumericField : public QLineEdit {
    Q_OBJECT
public:
    using ChangeCallback = std::function<void(std::optional<double>)>;

    explicit NumericField(QWidget* parent = nullptr);

    // A value from outside. The text changes only when the value differs from the last one given
    // and the text does not already read as it, so the field's own keystrokes, coming back from
    // the store, never disturb what is being typed.
    void setValue(std::optional<double> value);
    // Shows the value as written, whatever was typed: the field now stands for another record, or
    // what was typed is dropped for the record's value.
    void showValue(std::optional<double> value);

    void setOnChange(ChangeCallback callback) { onChange_ = std::move(callback); }
    void setAllowNegative(bool allow) { allowNegative_ = allow; }

    // Replaces the text by the written form of the number it reads as (what leaving the field does).
    void normalise();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onTextEdited(const QString& text);

    ChangeCallback onChange_;
    std::optional<double> lastValue_;
    bool hasLastValue_ = false;
    bool allowNegative_ = true;
};

}  // namespace zelkora
