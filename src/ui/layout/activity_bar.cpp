#include "ui/layout/activity_bar.hpp"

#include <QStyle>
#include <QVBoxLayout>

#include "render/svg_icon.hpp"
#include "ui/kit/tooltip_placement.hpp"
#include "ui/layout/store_view.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {

ActivityBar::ActivityBar(AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(QStringLiteral("ActivityBar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(48);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 8, 3, 8);  // 1 px of the width is the right border
    layout->setSpacing(4);

    explorer_ = new QToolButton(this);
    explorer_->setObjectName(QStringLiteral("ActivityButton"));
    explorer_->setFixedSize(40, 40);
    explorer_->setIconSize(QSize(20, 20));
    explorer_->setFocusPolicy(Qt::StrongFocus);
    placeTooltip(explorer_, TooltipSide::Right);
    connect(explorer_, &QToolButton::clicked, this, &ActivityBar::onExplorerClicked);
    layout->addWidget(explorer_, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    subscription_ = store_.subscribe(field::Locale | field::ActiveView, [this](FieldMask) { refresh(); });
    connect(&ThemeNotifier::instance(), &ThemeNotifier::paletteChanged, this, &ActivityBar::refresh);
    refresh();
}

void ActivityBar::refresh() {
    const bool current = store_.state().activeView == VIEW_EXPLORER;
    const QString label = uiText(store_, "activity.explorer");
    explorer_->setAccessibleName(label);
    explorer_->setToolTip(label);
    const ThemePalette& p = currentPalette();
    explorer_->setIcon(
        iconFromSvgResource(QStringLiteral(":/icons/link.svg"), current ? p.primary : p.mutedForeground, 20));
    explorer_->setProperty("current", current);
    explorer_->style()->unpolish(explorer_);
    explorer_->style()->polish(explorer_);
}

void ActivityBar::onExplorerClicked() {
    const AppState& s = store_.state();
    // In the explorer view with the sidebar shown the button hides the sidebar.
    if (s.activeView == VIEW_EXPLORER && s.sidebarVisible) {
        store_.setSidebarVisible(false);
        return;
    }
    store_.setActiveView(VIEW_EXPLORER);
    store_.setSidebarVisible(true);
}

}  // namespace zelkora
