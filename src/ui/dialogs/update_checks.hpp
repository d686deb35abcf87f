// UpdateChecks: the start-up update check (once, silent unless an update is available) and the
// Help menu's manual check (always asks the network, always reports), each with its own
// UpdateDialog over the window. The network goes through the host's http_get_json.
#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/update/update_check.hpp"
#include "ui/dialogs/update_dialog.hpp"

class QWidget;

namespace zelkora {

class AppStore;
class HostServices;
class KeyValueStore;

struct UpdateCheckSettings {
    std::shared_ptr<KeyValueStore> cache;  // the local key/value store; null: nothing cached
    ProductInfo product;
    std::function<std::int64_t()> nowMs;  // the system clock when empty
};

class UpdateChecks : public QObject {
    Q_OBJECT
public:
    UpdateChecks(AppStore& store, HostServices& host, UpdateCheckSettings settings, QWidget* window);

    // The first call starts the check; later calls do nothing.
    void runStartupCheck();
    void runManualCheck();

signals:
    // A check has ended and shown what it shows (for tests).
    void checkFinished(const zelkora::UpdateCheckResult& result);

private:
    UpdateCheckContext context() const;
    void show(QPointer<UpdateDialog>& slot, const UpdateCheckResult& result);
    void report(const UpdateCheckResult& result);
    // The busy dialog is shown from the start of a manual check until its answer; its Cancel
    // drops the answer.
    void showBusy();
    void closeBusy();

    AppStore& store_;
    HostServices& host_;
    UpdateCheckSettings settings_;
    QWidget* window_;
    std::shared_ptr<UpdateNetwork> network_;
    bool startupStarted_ = false;
    QPointer<UpdateDialog> startup_;
    QPointer<UpdateDialog> manual_;
    QPointer<ModalDialog> busy_;
    int manualRun_ = 0;  // the manual check whose answer is awaited; a cancelled one's is dropped
};

}  // namespace zelkora
