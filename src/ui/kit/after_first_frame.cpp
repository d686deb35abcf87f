#include "ui/kit/after_first_frame.hpp"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace zelkora {

namespace {

class FirstFrameWatcher : public QObject {
public:
    FirstFrameWatcher(QWidget& window, std::function<void()> work)
        : QObject(&window), window_(&window), work_(std::move(work)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Paint) {
            window_->removeEventFilter(this);
            // Queued behind this paint, so it runs once the frame has been flushed.
            QTimer::singleShot(0, window_, std::move(work_));
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
    std::function<void()> work_;
};

}  // namespace

void afterFirstFrame(QWidget& window, std::function<void()> work) {
    window.installEventFilter(new FirstFrameWatcher(window, std::move(work)));
}

}  // namespace zelkora
