#include "ui/app_views.hpp"

#include "ui/charts/chain_diagram_panel.hpp"
// dialog_host.hpp keeps QPointers to its dialogs: their classes must be complete here.
#include "ui/dialogs/about_dialog.hpp"
#include "ui/dialogs/chain_header_dialog.hpp"
#include "ui/dialogs/dialog_host.hpp"
#include "ui/dialogs/new_project_dialog.hpp"
#include "ui/dialogs/project_settings_dialog.hpp"
#include "ui/dialogs/project_summary_dialog.hpp"
#include "ui/workspace/chain_table_pane.hpp"
#include "ui/workspace/workspace_header.hpp"
#include "ui/results/results_summary_panel.hpp"

namespace zelkora {

ViewFactory makeAppViews(AppStore& store, HostServices& host) {
    ViewFactory f;
    f.workspaceHeader = [&store, &host](QWidget* parent) { return new WorkspaceHeader(store, host, parent); };
    f.chainTable = [&store](QWidget* parent) { return new ChainTablePane(store, parent); };
    f.diagram = [&store](QWidget* parent) { return new ChainDiagramPanel(store, parent); };
    f.resultsSummary = [&store](QWidget* parent) { return new ResultsSummaryPanel(store, parent); };
    f.dialogs = [&store, &host](QWidget* window) {
        auto* dialogs = new DialogHost(store, host, window);
        DialogEntryPoints e;
        e.newProject = [dialogs] { dialogs->openNewProject(); };
        e.projectSummary = [dialogs] { dialogs->openProjectSummary(); };
        e.about = [dialogs] { dialogs->openAbout(); };
        e.projectSettings = true;
        e.chainHeader = true;
        return e;
    };
    return f;
}

}  // namespace zelkora
