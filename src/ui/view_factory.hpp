// The contents of the main layout's panels, made on demand. The layout only places and sizes them,
// so its tests run with plain widgets and the program with the real views (app_views.cpp).
#pragma once

#include <QWidget>
#include <functional>

namespace zelkora {

// What hosts the window's dialogs offers the menus and the explorer. A missing entry leaves its
// menu items or buttons out.
struct DialogEntryPoints {
    // Whether something shows the workspace dialogs the store opens (AppStore::openDialog).
    bool workspaceDialogs = false;
    std::function<void()> checkForUpdates;
};

struct ViewFactory {
    using Make = std::function<QWidget*(QWidget* parent)>;
    Make workspaceHeader;  // above the table / diagram split
    Make chainToolbar;     // under the header, directly above the split
    Make chainTable;       // the chain-input panel
    Make diagram;          // the diagram panel
    Make resultsSummary;   // the preview panel (draws its own collapsed strip)
    Make helpView;         // the workspace panel in the help view
    // Creates whatever hosts the dialogs for this window and returns its entry points.
    std::function<DialogEntryPoints(QWidget* window)> dialogs;
};

}  // namespace zelkora
