// Work the first picture of a window does not need, run once that picture has been painted.
#pragma once

#include <functional>

class QWidget;

namespace zelkora {

// Runs work from the event loop once window's next paint (asked for before its first) has been
// delivered. Nothing runs if window is gone by then.
void afterFirstFrame(QWidget& window, std::function<void()> work);

}  // namespace zelkora
