#include "ui/workspace/alignment_menu.hpp"

#include <QActionGroup>
#include <QMenu>

#include "core/i18n/translate.hpp"
#include "ui/theme/theme_palette.hpp"
#include "ui/workspace/workspace_icons.hpp"

namespace zelkora {

const char* alignmentTextKey(ShaftHoleAlign align) {
    switch (align) {
        case ShaftHoleAlign::Center: return "chain.alignCenter";
        case ShaftHoleAlign::Left: return "chain.alignLeft";
        case ShaftHoleAlign::Right: break;
    }
    return "chain.alignRight";
}

AlignmentMenu::AlignmentMenu(QWidget* parent) : IconButton(Look::Ghost, parent) {
    setFixedSize(24, 24);
    connect(this, &QAbstractButton::clicked, this, &AlignmentMenu::showMenu);
}

AlignmentMenu::~AlignmentMenu() { delete menu_; }

void AlignmentMenu::setAlignment(ShaftHoleAlign align, const std::string& locale) {
    if (shown_ && align == align_ && locale == locale_) return;
    shown_ = true;
    align_ = align;
    locale_ = locale;
    setIconSource([align](const QColor& c, int px, qreal dpr) { return alignmentPixmap(align, c, px, dpr); }, 20);
    const std::string label = translate(locale, alignmentTextKey(align));
    setToolTip(QString::fromStdString(label));
    setAccessibleName(QString::fromStdString(translate(locale, "chain.alignMenuAria", {{"label", label}})));
}

void AlignmentMenu::showMenu() {
    delete menu_;
    auto* menu = new QMenu(this);
    menu_ = menu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    const QColor iconColour = currentPalette().foreground;
    for (ShaftHoleAlign a : {ShaftHoleAlign::Center, ShaftHoleAlign::Left, ShaftHoleAlign::Right}) {
        QAction* action = menu->addAction(QIcon(alignmentPixmap(a, iconColour, 16, devicePixelRatioF())),
                                          QString::fromStdString(translate(locale_, alignmentTextKey(a))));
        action->setCheckable(true);
        action->setChecked(a == align_);
        action->setActionGroup(group);
        connect(action, &QAction::triggered, this, [this, a] {
            if (onChoose_) onChoose_(a);
        });
    }
    // Aligned to the button's right edge, 4 px below it.
    const QSize size = menu->sizeHint();
    menu->popup(mapToGlobal(QPoint(width() - size.width(), height() + 4)));
}

}  // namespace zelkora
