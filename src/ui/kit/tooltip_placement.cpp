#include "ui/kit/tooltip_placement.hpp"

#include <QEvent>
#include <QToolTip>
#include <QWidget>

namespace zelkora {

namespace {

class TooltipPlacement : public QObject {
public:
    TooltipPlacement(QWidget* widget, TooltipSide side) : QObject(widget), side_(side) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (w->toolTip().isEmpty()) return false;
        const QPoint at =
            side_ == TooltipSide::Below ? QPoint(0, w->height() + 4) : QPoint(w->width() + 4, 0);
        QToolTip::showText(w->mapToGlobal(at), w->toolTip(), w);
        return true;
    }

private:
    TooltipSide side_;
};

}  // namespace

void placeTooltip(QWidget* widget, TooltipSide side) {
    widget->installEventFilter(new TooltipPlacement(widget, side));
}

}  // namespace zelkora
