// The results panel's texts as a reader finds them: a figure row's label, formula hint and value,
// and each chain item's title, details and contribution lines, read from their labels.
#pragma once

#include <QLabel>
#include <vector>

#include "ui/results/chain_items_list.hpp"
#include "ui/results/figure_row.hpp"

namespace zelkora::test {

// The text of the named label under w, or empty when there is none or it is hidden.
inline QString shownText(const QWidget* w, const char* name) {
    const auto* label = w->findChild<QLabel*>(QString::fromLatin1(name));
    return label && !label->isHidden() ? label->text() : QString();
}

inline QString labelOf(const FigureRow* row) { return shownText(row, "figureLabel"); }
inline QString valueOf(const FigureRow* row) { return shownText(row, "figureValue"); }
inline QString hintOf(const FigureRow* row) { return shownText(row, "figureHint"); }

// The figure rows shown under w.
inline std::vector<const FigureRow*> shownRows(const QWidget* w) {
    std::vector<const FigureRow*> rows;
    for (const FigureRow* row : w->findChildren<FigureRow*>())
        if (row->isVisibleTo(w)) rows.push_back(row);
    return rows;
}

struct ItemTexts {
    QString title;
    QString details;
    QString contribution;  // empty when not shown
};

// The items the list shows, in order.
inline std::vector<ItemTexts> listed(const ChainItemsList* list) {
    std::vector<ItemTexts> items;
    for (const ChainItemBox* box : list->findChildren<ChainItemBox*>())
        items.push_back(
            {shownText(box, "itemTitle"), shownText(box, "itemDetails"), shownText(box, "itemContribution")});
    return items;
}

}  // namespace zelkora::test
