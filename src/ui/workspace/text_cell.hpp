// TextCell: a text field of the chain table. Out of focus, a text wider than the field ends in
// "…" and its tooltip gives it whole; in focus it edits as any line edit.
#pragma once

#include <QLineEdit>

namespace zelkora {

class TextCell : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    // The text is wider than the field shows.
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRect textRect() const;
};

}  // namespace zelkora
