#include "ui/dialogs/dialog_host.hpp"

#include <QWidget>

#include "core/store/app_store.hpp"
#include "ui/dialogs/about_dialog.hpp"
#include "ui/dialogs/chain_header_dialog.hpp"
#include "ui/dialogs/new_project_dialog.hpp"
#include "ui/dialogs/project_settings_dialog.hpp"
#include "ui/dialogs/project_summary_dialog.hpp"

namespace zelkora {
namespace {

// Closed dialogs go at once from the screen, and from memory once their own click has returned.
template <typename D>
void dispose(QPointer<D>& dialog) {
    if (!dialog) return;
    D* d = dialog;
    dialog = nullptr;
    d->hide();
    d->deleteLater();
}

}  // namespace

DialogHost::DialogHost(AppStore& store, HostServices& host, QWidget* window)
    : QObject(window), store_(store), host_(host), window_(window) {
    subscription_ = store_.subscribe(field::HeaderDialogOpen | field::ProjectSettingsOpen | field::ActiveView,
                                     [this](FieldMask) { sync(); });
    sync();
}

void DialogHost::sync() {
    const AppState& st = store_.state();
    // The chain header dialog belongs to the chain workspace, so only the explorer view shows it.
    const bool headerWanted = st.headerDialogOpen && st.activeView == VIEW_EXPLORER;
    if (headerWanted && !header_) {
        header_ = new ChainHeaderDialog(store_, window_);
        header_->open();
    } else if (!headerWanted && header_) {
        dispose(header_);
    }
    if (st.projectSettingsOpen && !settings_) {
        settings_ = new ProjectSettingsDialog(store_, window_);
        settings_->open(nullptr);
    } else if (!st.projectSettingsOpen && settings_) {
        dispose(settings_);
    }
}

void DialogHost::openNewProject() {
    if (newProject_) return;
    newProject_ = new NewProjectDialog(store_, window_);
    connect(newProject_, &NewProjectDialog::finished, this, [this] { dispose(newProject_); });
    newProject_->open(nullptr);
}

void DialogHost::openProjectSummary() {
    if (summary_) return;
    summary_ = new ProjectSummaryDialog(store_, window_);
    connect(summary_, &ProjectSummaryDialog::finished, this, [this] { dispose(summary_); });
    summary_->open(nullptr);
}

void DialogHost::openAbout() {
    if (about_) return;
    about_ = new AboutDialog(store_, host_, window_);
    connect(about_, &AboutDialog::finished, this, [this] { dispose(about_); });
    about_->open(nullptr);
}

}  // namespace zelkora
