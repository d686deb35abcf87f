#include "ui/workspace/window_width.hpp"

#include <QEvent>
#include <QWidget>

namespace zelkora {

WindowWidthWatcher::WindowWidthWatcher(QWidget* widget, std::function<void(int)> onWidth)
    : QObject(widget), widget_(widget), onWidth_(std::move(onWidth)) {
    widget_->installEventFilter(this);
    attach();
}

int WindowWidthWatcher::width() const { return window_ ? window_->width() : widget_->width(); }

void WindowWidthWatcher::attach() {
    QWidget* w = widget_->window();
    if (w != window_) {
        if (window_ && window_ != widget_) window_->removeEventFilter(this);
        window_ = w;
        if (window_ != widget_) window_->installEventFilter(this);
    }
    const int now = width();
    if (now != last_) {
        last_ = now;
        onWidth_(now);
    }
}

bool WindowWidthWatcher::eventFilter(QObject* watched, QEvent* event) {
    const auto t = event->type();
    if (watched == widget_ && (t == QEvent::ParentChange || t == QEvent::Show)) attach();
    if (watched == window_ && (t == QEvent::Resize || t == QEvent::Show)) attach();
    return false;
}

}  // namespace zelkora
