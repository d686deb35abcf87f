#include "ui/layout/main_layout.hpp"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/layout/activity_bar.hpp"
#include "ui/layout/chain_workspace.hpp"
#include "ui/layout/explorer_sidebar.hpp"
#include "ui/layout/layout_buttons.hpp"
#include "ui/layout/store_view.hpp"
#include "ui/layout/top_bar.hpp"

namespace zelkora {

namespace {

std::vector<PanelSpec> horizontalPanels() {
    PanelSpec explorer;
    explorer.id = "explorer";
    explorer.defaultSize = PanelLength::percent(22);
    explorer.minSize = PanelLength::pixels(200);
    explorer.maxSize = PanelLength::percent(90);
    explorer.collapsible = true;
    explorer.collapsedSize = PanelLength::pixels(0);
    PanelSpec workspace;
    workspace.id = "workspace";
    workspace.defaultSize = PanelLength::percent(58);
    workspace.minSize = PanelLength::percent(10);
    PanelSpec preview;
    preview.id = "preview";
    preview.defaultSize = PanelLength::percent(20);
    preview.minSize = PanelLength::pixels(220);
    preview.maxSize = PanelLength::percent(45);
    preview.collapsible = true;
    preview.collapsedSize = PanelLength::pixels(MainLayout::PREVIEW_STRIP);
    return {explorer, workspace, preview};
}

}  // namespace

MainLayout::MainLayout(AppStore& store, const ViewFactory& views, const DialogEntryPoints& dialogs,
                       QWidget* menuBar, QWidget* parent)
    : QWidget(parent), store_(store) {
    setObjectName(QStringLiteral("MainLayout"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    buttons_ = new LayoutButtons(store_, this);
    topBar_ = new TopBar(menuBar, buttons_, this);
    root->addWidget(topBar_);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    activity_ = new ActivityBar(store_, this);
    row->addWidget(activity_);

    group_ = new SplitPanelGroup(store_, Qt::Horizontal, horizontalPanels(), this);
    group_->setObjectName(QStringLiteral("MainSplit"));
    stack_ = new QStackedWidget(group_);
    stack_->setObjectName(QStringLiteral("WorkspacePanel"));
    workspace_ = new ChainWorkspace(store_, views, stack_);
    stack_->addWidget(workspace_);
    // The help view is made when it is first shown (making it takes a few milliseconds; kept
    // made from the start, it held a third of a megabyte in every session that never opens help).
    makeHelp_ = views.helpView;
    group_->setPanelWidget(WORKSPACE, stack_);

    QWidget* results = views.resultsSummary ? views.resultsSummary(group_) : new QWidget(group_);
    results->setObjectName(results->objectName().isEmpty() ? QStringLiteral("ResultsPanel")
                                                           : results->objectName());
    group_->setPanelWidget(PREVIEW, results);
    row->addWidget(group_, 1);
    root->addLayout(row, 1);

    // Start with the default sizes chosen after the restored flags: a panel whose flag is false
    // starts collapsed, and in the help view both side panels do.
    const AppState& s = store_.state();
    const bool help = s.activeView == VIEW_HELP;
    if (help) {
        group_->setCollapsedSize(PREVIEW, PanelLength::pixels(0));
        group_->setHandlesVisible(false);
    }
    group_->setInitialLayout({22, 58, 20}, {help || !s.sidebarVisible, false, help || !s.previewOpen});
    // The explorer is made when it is first open: a start that remembers it closed does without it.
    group_->setPanelFactory(EXPLORER, [this, withDialogs = dialogs.workspaceDialogs](QWidget* parent) {
        return new ExplorerSidebar(store_, withDialogs, parent);
    });
    showView();

    connect(group_, &SplitPanelGroup::panelResized, this, &MainLayout::onPanelResized);
    constexpr FieldMask PANELS =
        field::ActiveView | field::SidebarVisible | field::PreviewOpen | field::LayoutResetNonce;
    subscription_ = store_.subscribe(PANELS | field::Locale, [this](FieldMask changed) {
        if (changed & PANELS) syncPanels();
        if (changed & field::Locale) emit localeShown(store_.state().locale);
    });
}

void MainLayout::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) return;
    shown_ = true;
    // The store decides from the width whether a first start's explorer gives the table its room.
    store_.firstWindowShown(window()->width());
    syncPanels();
    emit localeShown(store_.state().locale);
}

QWidget* MainLayout::helpView() {
    if (help_) return help_;
    // The help view never shows the chain workspace: without a viewer (the layout's own tests) the
    // panel is left empty.
    help_ = makeHelp_ ? makeHelp_(stack_) : new QWidget(stack_);
    if (help_->objectName().isEmpty()) help_->setObjectName(QStringLiteral("HelpPanel"));
    stack_->addWidget(help_);
    return help_;
}

void MainLayout::showView() {
    if (store_.state().activeView == VIEW_HELP)
        stack_->setCurrentWidget(helpView());
    else
        stack_->setCurrentWidget(workspace_);
}

void MainLayout::syncPanels() {
    const AppState& s = store_.state();
    showView();
    suppress_ = true;
    if (s.activeView == VIEW_HELP) {
        group_->setHandlesVisible(false);
        group_->setCollapsedSize(PREVIEW, PanelLength::pixels(0));
        if (!group_->isCollapsed(EXPLORER)) group_->collapse(EXPLORER);
        if (!group_->isCollapsed(PREVIEW)) group_->collapse(PREVIEW);
        // What follows is ignored because the view is "help".
        suppress_ = false;
        return;
    }
    group_->setHandlesVisible(true);
    group_->setCollapsedSize(PREVIEW, PanelLength::pixels(PREVIEW_STRIP));
    if (s.layoutResetNonce > appliedNonce_) {
        group_->setLayout({22, 58, 20});
        appliedNonce_ = s.layoutResetNonce;
    }
    if (s.sidebarVisible && group_->isCollapsed(EXPLORER))
        group_->expand(EXPLORER);
    else if (!s.sidebarVisible && !group_->isCollapsed(EXPLORER))
        group_->collapse(EXPLORER);
    if (s.previewOpen && group_->isCollapsed(PREVIEW))
        group_->expand(PREVIEW);
    else if (!s.previewOpen && !group_->isCollapsed(PREVIEW))
        group_->collapse(PREVIEW);
    // The size notices of these moves arrive within this piece of work; ignore them.
    QTimer::singleShot(0, this, [this] { suppress_ = false; });
}

void MainLayout::onPanelResized(int index, double pixels) {
    if (suppress_ || store_.state().activeView == VIEW_HELP) return;
    if (!group_->isVisible() || group_->availableLength() <= 0) return;
    if (index == EXPLORER) {
        const bool hidden = pixels <= EXPLORER_HIDDEN_AT;
        if (hidden && store_.state().sidebarVisible)
            store_.setSidebarVisible(false);
        else if (!hidden && !store_.state().sidebarVisible)
            store_.setSidebarVisible(true);
    } else if (index == PREVIEW) {
        const bool hidden = pixels <= PREVIEW_HIDDEN_AT;
        if (hidden && store_.state().previewOpen)
            store_.setPreviewOpen(false);
        else if (!hidden && !store_.state().previewOpen)
            store_.setPreviewOpen(true);
    }
}

}  // namespace zelkora
