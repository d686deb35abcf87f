// Short messages about what just finished ("Saved bracket.zelkora.json"), shown for a few seconds
// over the foot of the window: they take no room, so nothing moves, and let every click through.
#pragma once

#include <QLabel>
#include <QTimer>
#include <cstdint>

#include "core/store/subscription.hpp"

namespace zelkora {

class AppStore;

// Shows each status message the store is given (AppStore::postStatus), in the interface's language.
class StatusToast : public QLabel {
    Q_OBJECT
public:
    static constexpr int SHOWN_MS = 4000;

    // A child of window, kept at the middle of its foot, in the palette the store puts in force.
    StatusToast(AppStore& store, QWidget* window);
    // The whole text is the toast's accessible name; a long one is shown elided.
    void showMessage(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void restyle();

    QTimer hideTimer_;
    QString fullText_;
    Subscription subscription_;
    std::uint64_t shownSerial_ = 0;
};

}  // namespace zelkora
