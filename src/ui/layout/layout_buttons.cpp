/*
 * Builds the row of layout buttons: a reset button and three checkable toggles for the sidebar,
 * bottom panel and preview. Each click calls a store action, and what the buttons show is always
 * read back from the store in refresh(). refresh() runs at construction, after each toggle click,
 * and whenever the store reports a change to the locale, the active view or a panel flag. Icons
 * are drawn from the current palette's colours.
 */
#include "ui/layout/layout_buttons.hpp"

#include <QHBoxLayout>

#include "ui/kit/tooltip_placement.hpp"
#include "ui/layout/layout_icons.hpp"
#include "ui/layout/store_view.hpp"
#include "ui/theme/follow_theme.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {

LayoutButtons::LayoutButtons(AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    reset_ = makeButton();
    sidebar_ = makeButton();
    bottom_ = makeButton();
    preview_ = makeButton();
    // Reset stays an ordinary push action; only the three pane toggles carry an on/off state.
    for (auto* b : {sidebar_, bottom_, preview_}) b->setCheckable(true);
    for (auto* b : {reset_, sidebar_, bottom_, preview_}) layout->addWidget(b);

    // A click reports the store's new state through refresh(); the button never keeps its own.
    connect(reset_, &QToolButton::clicked, this, [this] { store_.resetLayout(); });
    connect(sidebar_, &QToolButton::clicked, this, [this] {
        store_.toggleSidebar();
        refresh();
    });
    connect(bottom_, &QToolButton::clicked, this, [this] {
        store_.toggleBottomPanel();
        refresh();
    });
    connect(preview_, &QToolButton::clicked, this, [this] {
        store_.togglePreview();
        refresh();
    });

    // The subscription lives in a member for as long as the widget. Locale changes renew the
    // labels, the active view changes visibility, and the three flags change the checked states.
    subscription_ = store_.subscribe(field::Locale | field::ActiveView | field::SidebarVisible |
                                         field::PreviewOpen | field::BottomPanelOpen,
                                     [this](FieldMask) { refresh(); });
    // Icons use mutedForeground normally and foreground on hover or when checked. refreshIcons is
    // handed to followTheme so theme changes can remake them.
    followTheme(this, store_, [this] { refreshIcons(); });
    refresh();
}

QToolButton* LayoutButtons::makeButton() {
    auto* b = new QToolButton(this);
    b->setObjectName(QStringLiteral("LayoutButton"));
    b->setFixedSize(28, 28);
    b->setIconSize(QSize(16, 16));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::StrongFocus);
    placeTooltip(b, TooltipSide::Below);
    return b;
}

void LayoutButtons::refreshIcons() {
    const ThemePalette& p = currentPalette();
    reset_->setIcon(layoutIcon(LayoutIcon::Reset, p.mutedForeground, p.foreground));
    sidebar_->setIcon(layoutIcon(LayoutIcon::Sidebar, p.mutedForeground, p.foreground));
    bottom_->setIcon(layoutIcon(LayoutIcon::BottomPanel, p.mutedForeground, p.foreground));
    preview_->setIcon(layoutIcon(LayoutIcon::Preview, p.mutedForeground, p.foreground));
}

void LayoutButtons::refresh() {
    const AppState& s = store_.state();
    // Every view other than help counts as the explorer here.
    const bool explorer = s.activeView != VIEW_HELP;
    struct Entry {
        QToolButton* button;
        const char* key;
    };
    for (const Entry& e :
         {Entry{reset_, "layout.reset"}, Entry{sidebar_, "layout.toggleSidebar"},
          Entry{bottom_, "layout.toggleBottomPanel"}, Entry{preview_, "layout.togglePreview"}}) {
        // Labels are looked up on every refresh, so a locale change renews both the accessible
        // name and the tooltip.
        const QString label = uiText(store_, e.key);
        e.button->setAccessibleName(label);
        e.button->setToolTip(label);
    }
    sidebar_->setChecked(s.sidebarVisible);
    bottom_->setChecked(s.bottomPanelOpen);
    preview_->setChecked(s.previewOpen);
    // In the help view only reset remains visible.
    sidebar_->setVisible(explorer);
    bottom_->setVisible(explorer);
    preview_->setVisible(explorer);
}

}  // namespace zelkora
