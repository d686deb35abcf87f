// One line of a results section: a muted label, an optional formula hint, and the value at the
// right in the monospace font. Its colours come from the results panel's sheet.
#pragma once

#include <QWidget>

class QLabel;

namespace zelkora {

class ValueLabel;

class FigureRow : public QWidget {
    Q_OBJECT
public:
    explicit FigureRow(QWidget* parent = nullptr);
    void setTexts(const QString& label, const QString& value, const QString& hint = {});

private:
    QLabel* label_;
    QLabel* hint_ = nullptr;  // made with the first hint
    ValueLabel* value_;
};

}  // namespace zelkora
