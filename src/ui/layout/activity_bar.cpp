#include "ui/layout/activity_bar.hpp"

#include <QStyle>
#include <QVBoxLayout>

#include "ui/kit/icons.hpp"
#include "ui/kit/tooltip_placement.hpp"
#include "ui/layout/store_view.hpp"
#include "ui/theme/follow_theme.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {

ActivityBar::ActivityBar(AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(QStringLiteral("ActivityBar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(48);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 8, 3, 8);  // 1 px of the width is the right border
    layout->setSpacing(4);

    const auto makeButton = [this, layout] {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("ActivityButton"));
        button->setFixedSize(40, 40);
        button->setIconSize(QSize(20, 20));
        button->setFocusPolicy(Qt::StrongFocus);
        placeTooltip(button, TooltipSide::Right);
        layout->addWidget(button, 0, Qt::AlignHCenter);
        return button;
    };
    explorer_ = makeButton();
    connect(explorer_, &QToolButton::clicked, this, &ActivityBar::onExplorerClicked);
    help_ = makeButton();
    // Always the user guide, also when help already shows another topic.
    connect(help_, &QToolButton::clicked, this, [this] { store_.setActiveHelpTopic("user-guide"); });
    layout->addStretch(1);

    subscription_ = store_.subscribe(field::Locale | field::ActiveView, [this](FieldMask) { refresh(); });
    followTheme(this, store_, [this] { refresh(); });
}

void ActivityBar::refresh() {
    const ThemePalette& p = currentPalette();
    const auto show = [&p](QToolButton* button, const QString& label, const char* icon, bool current) {
        button->setAccessibleName(label);
        button->setToolTip(label);
        button->setIcon(lucideIcon(QLatin1String(icon), current ? p.primary : p.mutedForeground, 20));
        button->setProperty("current", current);
        button->style()->unpolish(button);
        button->style()->polish(button);
    };
    const bool help = store_.state().activeView == VIEW_HELP;
    show(explorer_, uiText(store_, "activity.explorer"), "link", !help);
    show(help_, uiText(store_, "activity.help"), "circle-help", help);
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
