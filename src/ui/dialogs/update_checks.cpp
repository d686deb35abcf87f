/*
 * Runs the start-up and manual update checks through a network adapter that forwards to the host's
 * HTTP commands, and turns each answer into an update dialog or a message box. Each check builds a
 * fresh UpdateCheckContext from the stored settings and passes a callback guarded by a QPointer,
 * so an answer that arrives after this object is gone does nothing. A manual check first shows a
 * busy dialog and tags itself with a run number; Cancel or dismissal bumps the number, so the late
 * answer no longer matches and is dropped. Available updates go into one of two dialog slots,
 * startup or manual, each holding at most one dialog.
 */
#include "ui/dialogs/update_checks.hpp"

#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "core/i18n/translate.hpp"
#include "core/store/app_store.hpp"
#include "ui/dialogs/update_dialog.hpp"
#include "ui/host_services.hpp"
#include "ui/kit/button_styles.hpp"
#include "ui/kit/plain_text.hpp"

namespace zelkora {

namespace {

// Height in pixels of the busy dialog's Cancel button, passed to styleOutlineButton.
constexpr int CANCEL_BUTTON_HEIGHT = 28;

// The update check's network over the host's commands; answers come on the interface thread.
class HostUpdateNetwork : public UpdateNetwork {
public:
    // Keeps only a reference, so the host must outlive this adapter and every check that still
    // holds it.
    explicit HostUpdateNetwork(HostServices& host) : host_(host) {}
    void getJson(const std::string& url, std::function<void(HttpJsonAnswer)> done) override {
        // Only the address is converted to QString; the callback goes to the host as it is.
        host_.httpGetJson(QString::fromStdString(url), std::move(done));
    }
    void fetch(const std::string& url, std::function<void(HttpFetchAnswer)> done) override {
        host_.httpFetch(QString::fromStdString(url), std::move(done));
    }

private:
    HostServices& host_;
};

}  // namespace

// The window is the QObject parent, so this object dies with the window, and it is also the parent
// of every dialog opened here.
UpdateChecks::UpdateChecks(AppStore& store, HostServices& host, UpdateCheckSettings settings, QWidget* window)
    : QObject(window),
      store_(store),
      host_(host),
      settings_(std::move(settings)),
      window_(window),
      network_(std::make_shared<HostUpdateNetwork>(host)) {
    setObjectName(QStringLiteral("UpdateChecks"));
}

// Built anew for each check, so each run sees the settings' current cache, clock and product.
UpdateCheckContext UpdateChecks::context() const {
    UpdateCheckContext c;
    c.network = network_;
    c.cache = settings_.cache;
    c.nowMs = settings_.nowMs;
    c.product = settings_.product;
    return c;
}

void UpdateChecks::runStartupCheck() {
    // The flag is set before the check starts, so a second call returns at once even while the
    // first is still waiting for its answer.
    if (startupStarted_) return;
    startupStarted_ = true;
    // The QPointer turns null if this object is deleted before the answer arrives, and the
    // callback then returns.
    QPointer<UpdateChecks> self(this);
    runUpdateCheck(context(), false, [self](const UpdateCheckResult& result) {
        if (!self) return;
        // Anything but an available update is dropped without a word.
        if (result.status == UpdateCheckResult::Status::UpdateAvailable) self->show(self->startup_, result);
        // Emitted for every result, whether or not anything was shown.
        emit self->checkFinished(result);
    });
}

void UpdateChecks::runManualCheck() {
    if (busy_) return;  // one manual check at a time; its dialog is on screen
    // Example: check 1 runs as run 1, Cancel makes manualRun_ 2, a new check makes it 3; run 1's
    // late answer compares 1 with 3 and is dropped.
    const int run = ++manualRun_;
    showBusy();
    QPointer<UpdateChecks> self(this);
    runUpdateCheck(context(), true, [self, run](const UpdateCheckResult& result) {
        if (!self || run != self->manualRun_) return;  // cancelled
        // The busy dialog goes before the result dialog or message box appears.
        self->closeBusy();
        self->report(result);
        emit self->checkFinished(result);
    });
}

void UpdateChecks::showBusy() {
    const std::string& locale = store_.state().locale;
    auto* dialog = new ModalDialog(store_, window_, locale, ModalDialog::Options{});
    dialog->setObjectName(QStringLiteral("UpdateCheckBusy"));
    dialog->setTitle(QString::fromStdString(translate(locale, "menu.checkForUpdates")));
    dialog->bodyLayout()->setContentsMargins(24, 16, 24, 16);
    auto* waiting = plainLabel(dialog->body());
    waiting->setObjectName(QStringLiteral("UpdateCheckWaiting"));
    waiting->setText(QString::fromStdString(translate(locale, "update.checking")));
    dialog->bodyLayout()->addWidget(waiting);
    auto* cancel = new QPushButton(QString::fromStdString(translate(locale, "common.cancel")));
    cancel->setObjectName(QStringLiteral("UpdateCheckCancel"));
    styleOutlineButton(cancel, store_, CANCEL_BUTTON_HEIGHT);
    dialog->addFooterButton(cancel);
    // Shared by the Cancel button and the dialog's dismissed signal, so both ways of leaving drop
    // the answer the same way.
    auto cancelCheck = [this] {
        ++manualRun_;  // the answer, when it comes, finds another run and is dropped
        closeBusy();
    };
    // Connected with this object as context, so the connection ends when UpdateChecks is
    // destroyed.
    connect(cancel, &QPushButton::clicked, this, cancelCheck);
    connect(dialog, &ModalDialog::dismissed, this, cancelCheck);
    // Set before the dialog opens, so the guard in runManualCheck holds from here on.
    busy_ = dialog;
    dialog->open(cancel);
}

void UpdateChecks::closeBusy() {
    // Returns at once when no busy dialog is up, so closing twice does nothing.
    if (!busy_) return;
    busy_->hide();
    // deleteLater rather than delete, because this can run from inside the dialog's own clicked or
    // dismissed signal.
    busy_->deleteLater();
    // Clearing the pointer lets the next manual check pass the busy guard.
    busy_ = nullptr;
}

void UpdateChecks::report(const UpdateCheckResult& result) {
    const std::string& locale = store_.state().locale;
    const QString title = QString::fromStdString(translate(locale, "menu.checkForUpdates"));
    switch (result.status) {
        case UpdateCheckResult::Status::UpdateAvailable:
            show(manual_, result);
            return;
        case UpdateCheckResult::Status::UpToDate:
            host_.messageBox(title,
                             QString::fromStdString(
                                 translate(locale, "update.upToDate", {{"version", result.remoteVersion}})),
                             MessageKind::Info);
            return;
        case UpdateCheckResult::Status::Error:
            // The warning text comes from the key that updateFailureKey gives for the failure
            // kind.
            host_.messageBox(title,
                             QString::fromStdString(translate(locale, updateFailureKey(result.failure))),
                             MessageKind::Warning);
            return;
    }
}

// The slot is a reference to startup_ or manual_, so the new dialog is stored in that member.
void UpdateChecks::show(QPointer<UpdateDialog>& slot, const UpdateCheckResult& result) {
    // A newer answer replaces the one on screen; closing discards the result.
    if (slot) {
        // The replaced dialog is hidden now and deleted once control returns to the event loop.
        slot->hide();
        slot->deleteLater();
    }
    auto* dialog = new UpdateDialog(store_, result, store_.state().locale, settings_.product.downloadPageUrl,
                                    host_, window_);
    slot = dialog;
    // With the dialog as context, the connection dies with it; after deletion the slot's QPointer
    // reads null.
    connect(dialog, &UpdateDialog::finished, dialog, [dialog] {
        dialog->hide();
        dialog->deleteLater();
    });
    dialog->open(dialog->downloadButton());
}

}  // namespace zelkora
