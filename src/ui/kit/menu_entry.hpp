// One radio entry of a drop-down list: the check mark at the current choice, the choice's 16 px
// icon and its text; Up and Down move between entries, Return chooses.
#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <functional>

namespace zelkora {

class MenuEntry : public QAbstractButton {
    Q_OBJECT
public:
    // The icon in a colour at a size and device pixel ratio.
    using Icon = std::function<QPixmap(const QColor& colour, int px, qreal dpr)>;

    MenuEntry(const QString& text, bool current, int height, Icon icon, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int height_;
    Icon icon_;
    bool hovered_ = false;
};

}  // namespace zelkora
