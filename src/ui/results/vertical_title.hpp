// A title written vertically, top to bottom: Latin text turned a quarter clockwise, Chinese
// characters upright one under the other.
#pragma once

#include <QColor>
#include <QWidget>

namespace zelkora {

class VerticalTitle : public QWidget {
    Q_OBJECT
public:
    explicit VerticalTitle(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    void setColour(const QColor& colour);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor colour_;
};

}  // namespace zelkora
