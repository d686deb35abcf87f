#include "ui/layout/chain_workspace.hpp"

#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/layout/store_view.hpp"

namespace zelkora {

namespace {

constexpr double TABLE_PERCENT = 45;
constexpr int DIAGRAM_MIN = 180;

std::vector<PanelSpec> verticalPanels() {
    PanelSpec input;
    input.id = "chain-input";
    input.defaultSize = PanelLength::percent(TABLE_PERCENT);
    input.minSize = PanelLength::pixels(120);
    PanelSpec diagram;
    diagram.id = "diagram";
    diagram.defaultSize = PanelLength::percent(100 - TABLE_PERCENT);
    diagram.minSize = PanelLength::pixels(DIAGRAM_MIN);
    diagram.collapsible = true;
    diagram.collapsedSize = PanelLength::pixels(0);
    return {input, diagram};
}

QWidget* make(const ViewFactory::Make& f, QWidget* parent) {
    if (f) return f(parent);
    return new QWidget(parent);
}

}  // namespace

ChainWorkspace::ChainWorkspace(AppStore& store, const ViewFactory& views, QWidget* parent)
    : QWidget(parent), store_(store) {
    setObjectName(QStringLiteral("ChainWorkspace"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (views.workspaceHeader) layout->addWidget(views.workspaceHeader(this));
    // The toolbar strip stands above the split, so that table and diagram share its whole height.
    if (views.chainToolbar) layout->addWidget(views.chainToolbar(this));

    group_ = new SplitPanelGroup(store_, Qt::Vertical, verticalPanels(), this);
    group_->setObjectName(QStringLiteral("ChainWorkspaceSplit"));
    group_->setPanelWidget(CHAIN_INPUT, make(views.chainTable, group_));

    auto* diagramPanel = new QWidget(group_);
    diagramPanel->setObjectName(QStringLiteral("DiagramPanel"));
    diagramPanel->setAttribute(Qt::WA_StyledBackground);
    auto* dl = new QVBoxLayout(diagramPanel);
    dl->setContentsMargins(16, 12, 16, 12);
    dl->addWidget(make(views.diagram, diagramPanel));
    group_->setPanelWidget(DIAGRAM, diagramPanel);
    layout->addWidget(group_, 1);

    const bool open = store_.state().bottomPanelOpen;
    group_->setInitialLayout({TABLE_PERCENT, 100 - TABLE_PERCENT}, {false, !open});
    connect(group_, &SplitPanelGroup::panelResized, this, &ChainWorkspace::onPanelResized);
    subscription_ = store_.subscribe(field::BottomPanelOpen | field::LayoutResetNonce,
                                     [this](FieldMask) { syncPanels(); });
}

void ChainWorkspace::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) return;
    shown_ = true;
    if (!group_->isCollapsed(DIAGRAM)) group_->setLayout(defaultSplit());
    syncPanels();
}

// The table takes 45 %, or in a low window more, up to the height it asks for to show its rows,
// as long as the diagram keeps its least height.
std::vector<double> ChainWorkspace::defaultSplit() const {
    const double length = group_->availableLength();
    const double wanted = group_->panelWidget(CHAIN_INPUT)->sizeHint().height();
    const double share = length * TABLE_PERCENT / 100;
    if (length <= 0 || wanted <= share) return {TABLE_PERCENT, 100 - TABLE_PERCENT};
    const double table = std::max(share, std::min(wanted, length - DIAGRAM_MIN));
    const double percent = 100 * table / length;
    return {percent, 100 - percent};
}

void ChainWorkspace::syncPanels() {
    const AppState& s = store_.state();
    suppress_ = true;
    if (s.layoutResetNonce > appliedNonce_) {
        group_->setLayout(defaultSplit());
        appliedNonce_ = s.layoutResetNonce;
    }
    if (s.bottomPanelOpen && group_->isCollapsed(DIAGRAM))
        group_->expand(DIAGRAM);
    else if (!s.bottomPanelOpen && !group_->isCollapsed(DIAGRAM))
        group_->collapse(DIAGRAM);
    // The size notices of these moves arrive within this piece of work; ignore them.
    QTimer::singleShot(0, this, [this] { suppress_ = false; });
}

void ChainWorkspace::onPanelResized(int index, double pixels) {
    if (index != DIAGRAM || suppress_ || !group_->isVisible() || group_->availableLength() <= 0) return;
    const bool hidden = pixels <= HIDDEN_AT;
    const bool open = store_.state().bottomPanelOpen;
    if (hidden && open)
        store_.setBottomPanelOpen(false);
    else if (!hidden && !open)
        store_.setBottomPanelOpen(true);
}

}  // namespace zelkora
