// A small square button that draws one icon in a colour of the palette in force. The table has
// several per row, so it paints itself instead of going through the style sheet.
#pragma once

#include <QAbstractButton>
#include <functional>

namespace zelkora {

class IconButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look {
        Ghost,    // borderless; accent background under the pointer
        Handle,   // drag handle: muted background at 60 % and foreground icon under the pointer
        Segment,  // one half of a two-button switch: primary on primary at 15 % when checked
    };
    enum class IconColour { Foreground, Muted };

    using PixmapProvider = std::function<QPixmap(const QColor& colour, int px, qreal dpr)>;

    IconButton(Look look, QWidget* parent = nullptr);

    void setIconSource(PixmapProvider provider, int iconPx);
    void setLucideIcon(const QString& name, int iconPx);
    void setIconColour(IconColour c) {
        iconColour_ = c;
        update();
    }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Look look_;
    IconColour iconColour_ = IconColour::Foreground;
    PixmapProvider provider_;
    int iconPx_ = 16;
    bool hovered_ = false;
};

}  // namespace zelkora
