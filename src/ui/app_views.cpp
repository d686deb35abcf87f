#include "ui/app_views.hpp"

#include <QPointer>
#include <memory>

#include "ui/charts/chain_diagram_panel.hpp"
// dialog_host.hpp keeps QPointers to its dialogs: their classes must be complete here.
#include "ui/dialogs/about_dialog.hpp"
#include "ui/dialogs/chain_header_dialog.hpp"
#include "ui/dialogs/dialog_host.hpp"
#include "ui/dialogs/new_project_dialog.hpp"
#include "ui/dialogs/project_settings_dialog.hpp"
#include "ui/dialogs/project_summary_dialog.hpp"
#include "ui/help/help_view.hpp"
#include "ui/kit/after_first_frame.hpp"
#include "ui/results/results_summary_panel.hpp"
#include "ui/results/simulation_runner.hpp"
#include "ui/workspace/chain_table.hpp"
#include "ui/workspace/chain_table_pane.hpp"
#include "ui/workspace/chain_toolbar.hpp"
#include "ui/workspace/workspace_header.hpp"

namespace zelkora {

ViewFactory makeAppViews(AppStore& store, HostServices& host, UpdateCheckSettings updates) {
    ViewFactory f;
    f.workspaceHeader = [&store, &host](QWidget* parent) { return new WorkspaceHeader(store, host, parent); };
    // The toolbar's Add Dimension Row brings the new row into the table's view.
    auto pane = std::make_shared<QPointer<ChainTablePane>>();
    f.chainToolbar = [&store, pane](QWidget* parent) {
        auto* toolbar = new ChainToolbar(store, parent);
        QObject::connect(toolbar, &ChainToolbar::rowAdded, toolbar, [pane] {
            if (*pane) (*pane)->revealLastRow();
        });
        return toolbar;
    };
    f.chainTable = [&store, pane](QWidget* parent) {
        auto* table = new ChainTablePane(store, parent);
        *pane = table;
        return table;
    };
    f.diagram = [&store](QWidget* parent) { return new ChainDiagramPanel(store, parent); };
    // A click on a bar of the contributions chart selects that row in the table.
    f.resultsSummary = [&store, pane](QWidget* parent) {
        auto* panel = new ResultsSummaryPanel(store, parent);
        // The simulation the panel shows runs as long as the panel is there. Its first run waits
        // for the window's first frame: on a busy machine the run would take a core from the start.
        auto* runner = new SimulationRunner(store, panel);
        runner->hold();
        afterFirstFrame(*panel->window(), [runner = QPointer<SimulationRunner>(runner)] {
            if (runner) runner->release();
        });
        QObject::connect(panel, &ResultsSummaryPanel::rowClicked, panel,
                         [&store, pane](const QString& rowId) {
                             if (!*pane) return;
                             const ChainRows& rows = activeRows(store.state());
                             for (std::size_t i = 0; i < rows.size(); ++i) {
                                 if (rows[i].id != rowId.toStdString()) continue;
                                 (*pane)->table()->selectRange(static_cast<int>(i), static_cast<int>(i));
                                 return;
                             }
                         });
        return panel;
    };
    f.helpView = [&store, &host](QWidget* parent) { return new HelpView(store, &host, parent); };
    f.dialogs = [&store, &host, updates = std::move(updates)](QWidget* window) {
        new DialogHost(store, host, window);  // owned by the window
        auto* checks = new UpdateChecks(store, host, updates, window);
        DialogEntryPoints e;
        e.workspaceDialogs = true;
        e.checkForUpdates = [checks] { checks->runManualCheck(); };
        return e;
    };
    return f;
}

}  // namespace zelkora
