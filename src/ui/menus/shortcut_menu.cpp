#include "ui/menus/shortcut_menu.hpp"

#include <QAction>
#include <QActionEvent>
#include <QPainter>
#include <algorithm>

#include "ui/theme/theme_palette.hpp"

namespace zelkora {

namespace {

QFont spacedFont(const QFont& plain) {
    QFont spaced = plain;
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, plain.pixelSize() > 0 ? plain.pixelSize() * 0.1 : 1.2);
    return spaced;
}

// An item's label as drawn: the text before the tab, without the mnemonic marks.
QString labelOf(const QAction* a) {
    QString label = a->text().section(u'\t', 0, 0);
    label.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    label.remove(u'&');
    label.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return label;
}

}  // namespace

ShortcutMenu::ShortcutMenu(QWidget* parent) : QMenu(parent) {
    // Sized before it opens, with the labels and the font it opens with.
    connect(this, &QMenu::aboutToShow, this, &ShortcutMenu::fitLabels);
}

int ShortcutMenu::shortcutColumnWidth() const {
    const QFontMetrics plainMetrics(font());
    const QFontMetrics spacedMetrics(spacedFont(font()));
    int covered = 0;
    for (QAction* a : actions()) {
        const qsizetype tab = a->text().indexOf(u'\t');
        if (tab < 0 || !a->isVisible()) continue;
        const QString shortcut = a->text().mid(tab + 1);
        covered = std::max(
            {covered, plainMetrics.horizontalAdvance(shortcut), spacedMetrics.horizontalAdvance(shortcut)});
    }
    return covered;
}

void ShortcutMenu::actionEvent(QActionEvent* event) {
    QMenu::actionEvent(event);
    // A label that changes while the menu is open keeps its room; a closed menu is fitted as it
    // opens, so the many items added while the menus are built cost nothing.
    if (isVisible()) fitLabels();
}

void ShortcutMenu::fitLabels() {
    ensurePolished();
    const int shortcuts = shortcutColumnWidth();
    if (shortcuts == 0) {
        setMinimumWidth(0);
        return;
    }
    const QFontMetrics metrics(font());
    int labels = 0;
    for (QAction* a : actions())
        if (a->isVisible() && !a->isSeparator())
            labels = std::max(labels, metrics.horizontalAdvance(labelOf(a)));
    // The menu's own padding and border (4 px and 1 px either side, as the style sheet gives them).
    const int frame = 2 * (4 + 1);
    setMinimumWidth(frame + ITEM_LEFT_PADDING + labels + LABEL_SHORTCUT_GAP + shortcuts + 2 +
                    ITEM_RIGHT_PADDING);
}

void ShortcutMenu::paintEvent(QPaintEvent* event) {
    QMenu::paintEvent(event);
    const ThemePalette& pal = currentPalette();
    QPainter p(this);
    const QFont spaced = spacedFont(font());
    // The style draws every shortcut from the start of one column, as wide as the widest of them.
    const int covered = shortcutColumnWidth();
    for (QAction* a : actions()) {
        const qsizetype tab = a->text().indexOf(u'\t');
        if (tab < 0 || !a->isVisible()) continue;
        const QString shortcut = a->text().mid(tab + 1);
        const QRect item = actionGeometry(a);
        const int right = item.right() + 1 - ITEM_RIGHT_PADDING;
        // Cover the style's own drawing of the shortcut, then draw ours over the item's background.
        const QRect area(right - covered - 2, item.top(), covered + 4, item.height());
        p.fillRect(area, a == activeAction() && a->isEnabled() ? pal.accent : pal.popover);
        p.setFont(spaced);
        p.setPen(pal.mutedForeground);
        p.drawText(QRect(item.left(), item.top(), right - item.left(), item.height()),
                   Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, shortcut);
    }
}

}  // namespace zelkora
