/*
 * Shows a row's alignment as an icon button and, on click, opens a popup with one entry per
 * alignment. Choosing an entry closes the popup and reports the choice through the onChoose
 * callback. The button does not apply the choice itself: it changes only when the owner calls
 * setAlignment with the row's new value.
 */
#include "ui/workspace/alignment_menu.hpp"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/i18n/translate.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/popup_frame.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {

// Right is reached by falling out of the switch, so any value other than Center or Left also gets
// the right-alignment key.
const char* alignmentTextKey(ShaftHoleAlign align) {
    switch (align) {
        case ShaftHoleAlign::Center:
            return "chain.alignCenter";
        case ShaftHoleAlign::Left:
            return "chain.alignLeft";
        case ShaftHoleAlign::Right:
            break;
    }
    return "chain.alignRight";
}

AlignmentMenu::AlignmentMenu(QWidget* parent) : IconButton(Look::Ghost, parent) {
    setFixedSize(24, 24);
    connect(this, &QAbstractButton::clicked, this, &AlignmentMenu::showMenu);
}

// menu_ reads null once the popup has been destroyed, and deleting null does nothing.
AlignmentMenu::~AlignmentMenu() { delete menu_.data(); }

void AlignmentMenu::setAlignment(ShaftHoleAlign align, const std::string& locale) {
    // After the first call, an unchanged alignment and locale skip rebuilding the icon and texts.
    // shown_ makes sure that first call always sets them.
    if (shown_ && align == align_ && locale == locale_) return;
    shown_ = true;
    align_ = align;
    locale_ = locale;
    // The icon is drawn on demand in the colour, size and device pixel ratio the button asks for,
    // so it follows the palette and the screen.
    setIconSource([align](const QColor& c, int px, qreal dpr) { return alignmentPixmap(align, c, px, dpr); },
                  20);
    const std::string label = translate(locale, alignmentTextKey(align));
    setToolTip(QString::fromStdString(label));
    setAccessibleName(QString::fromStdString(translate(locale, "chain.alignMenuAria", {{"label", label}})));
}

AlignmentEntry::AlignmentEntry(ShaftHoleAlign align, const QString& text, bool current, QWidget* parent)
    : MenuEntry(
          text, current, 32,
          [align](const QColor& colour, int px, qreal dpr) {
              return alignmentPixmap(align, colour, px, dpr);
          },
          parent) {}

void AlignmentMenu::showMenu() {
    // A second click closes any popup still open before a new one is built.
    if (menu_) menu_->close();
    auto* popup = new PopupFrame(this);
    menu_ = popup;
    auto* column = new QVBoxLayout(popup);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);
    AlignmentEntry* current = nullptr;
    for (ShaftHoleAlign a : {ShaftHoleAlign::Center, ShaftHoleAlign::Left, ShaftHoleAlign::Right}) {
        auto* entry = new AlignmentEntry(a, QString::fromStdString(translate(locale_, alignmentTextKey(a))),
                                         a == align_, popup);
        column->addWidget(entry);
        if (a == align_) current = entry;
        connect(entry, &QAbstractButton::clicked, this, [this, a] {
            if (menu_) menu_->close();
            if (onChoose_) onChoose_(a);
        });
    }
    popup->adjustSize();
    // As wide as its longest entry, aligned to the button's right edge, 4 px below it.
    popup->move(mapToGlobal(QPoint(width() - popup->width(), height() + 4)));
    popup->show();
    // The current entry takes the focus, so keyboard navigation starts from it.
    if (current) current->setFocus(Qt::PopupFocusReason);
}

}  // namespace zelkora
