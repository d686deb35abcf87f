#include "host/startup_update_check.hpp"

#include <QPointer>
#include <QWidget>

#include "ui/dialogs/update_checks.hpp"
#include "ui/kit/after_first_frame.hpp"

namespace zelkora {

void runUpdateCheckAfterFirstFrame(QWidget& window) {
    afterFirstFrame(window, [w = QPointer<QWidget>(&window)] {
        if (!w) return;
        if (auto* checks = w->findChild<UpdateChecks*>()) checks->runStartupCheck();
    });
}

}  // namespace zelkora
