#include "ui/dialogs/dialog_host.hpp"

#include <QWidget>
#include <type_traits>

#include "core/store/app_store.hpp"
#include "ui/dialogs/about_dialog.hpp"
#include "ui/dialogs/chain_header_dialog.hpp"
#include "ui/dialogs/new_project_dialog.hpp"
#include "ui/dialogs/project_settings_dialog.hpp"
#include "ui/dialogs/project_summary_dialog.hpp"

namespace zelkora {

DialogHost::DialogHost(AppStore& store, HostServices& host, QWidget* window)
    : QObject(window), store_(store), host_(host), window_(window) {
    subscription_ = store_.subscribe(field::OpenDialog | field::ActiveView, [this](FieldMask) { sync(); });
    sync();
}

void DialogHost::sync() {
    const AppState& st = store_.state();
    Dialog wanted = st.openDialog;
    // The chain header dialog belongs to the chain workspace, so only the explorer view shows it.
    if (wanted == Dialog::ChainHeader && st.activeView != VIEW_EXPLORER) wanted = Dialog::None;
    if (shown_ && shownKind_ == wanted) return;
    // Closed dialogs go at once from the screen, and from memory once their own click has returned.
    if (shown_) {
        ModalDialog* closing = shown_;
        shown_ = nullptr;
        closing->hide();
        closing->deleteLater();
    }
    shownKind_ = wanted;
    if (wanted == Dialog::None) return;
    shown_ = make(wanted);
    shown_->open(nullptr);
}

ModalDialog* DialogHost::make(Dialog dialog) {
    // The three that only report being done are closed here; the other two close themselves on
    // Save or Cancel.
    auto closeOnFinished = [this, dialog](auto* d) {
        using D = std::remove_pointer_t<decltype(d)>;
        connect(d, &D::finished, this, [this, dialog] { store_.closeDialog(dialog); });
        return d;
    };
    switch (dialog) {
        case Dialog::ChainHeader:
            return new ChainHeaderDialog(store_, window_);
        case Dialog::ProjectSettings:
            return new ProjectSettingsDialog(store_, window_);
        case Dialog::NewProject:
            return closeOnFinished(new NewProjectDialog(store_, window_));
        case Dialog::ProjectSummary:
            return closeOnFinished(new ProjectSummaryDialog(store_, window_));
        case Dialog::About:
            return closeOnFinished(new AboutDialog(store_, host_, window_));
        case Dialog::None:
            break;
    }
    return nullptr;
}

}  // namespace zelkora
