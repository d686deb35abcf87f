// ChainTable: the rows of the active chain under a header line. Only the rows in view (with a row
// more at each edge, and the row that holds the focus) have a ChainRowEditor; the others are a
// height in a list, so opening, typing, scrolling and closing cost what the visible rows cost,
// whatever the length of the chain. Editors that leave the view are kept for the rows that come
// into it. Reordering by the drag handle (ChainTableReorder) and a selection of rows (click,
// Shift+click, Ctrl+click on a row's handle or background; Ctrl+A), which the Edit actions'
// keys and context menu act on.
#pragma once

#include <QFont>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/store/subscription.hpp"
#include "ui/workspace/chain_row_editor.hpp"
#include "ui/workspace/chain_table_columns.hpp"

class QScrollArea;

namespace zelkora {

class AppStore;
class ChainTableReorder;

class ChainTable : public QWidget {
    Q_OBJECT
public:
    ChainTable(AppStore& store, QWidget* parent = nullptr);
    ~ChainTable() override;

    // The rows in this area's view get editors as it scrolls.
    void followScrollArea(QScrollArea* area);

    int rowCount() const { return static_cast<int>(slots_.size()); }
    // The editor of the row at index, or nullptr while the row is out of view.
    ChainRowEditor* editorAt(int index) const;
    const std::string& rowIdAt(int index) const { return slots_[static_cast<std::size_t>(index)].id; }
    int rowHeightAt(int index) const;
    int rowTop(int index) const;  // y of a row in the table, in list order without a drag
    int indexOf(QWidget* rowEditor) const;
    // Scrolls the row at index into view and gives its editor.
    ChainRowEditor* revealRow(int index);
    // Scrolls so that this part of the table is in view.
    void revealArea(const QRect& area);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    const ChainTableColumns& columns() const { return columns_; }

    bool isDragging() const;
    // Places the shown rows, the picked-up one at its target place during a drag.
    void layoutRows();

    // The ids of the selected rows, in list order.
    std::vector<std::string> selectedRowIds() const;
    // A click on the row at index: alone, Shift extends from the last click, Ctrl toggles.
    void clickRow(int index, Qt::KeyboardModifiers modifiers);
    void selectRange(int first, int last);
    void selectAllRows();
    void clearSelection();
    bool isSelected(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Slot {
        std::string id;
        ItemType type = ItemType::Linear;
        int top = 0;
        ChainRowEditor* editor = nullptr;
    };

    void refresh(FieldMask changed);
    void rebuildSlots();
    // The first and last row index that should have an editor now.
    std::pair<int, int> rangeInView() const;
    int rowAtY(int y) const;
    int placedTop(int index) const;  // where the row stands, a drag taken into account
    void updateShownRows();
    ChainRowEditor* attach(int index, bool fresh);
    void release(int index);
    ChainRowEditor* takeEditor(ItemType type);
    // Gives the row at index an editor during a refresh: the one that showed it, else a spare.
    void placeEditor(int index, std::multimap<std::string, ChainRowEditor*>& previous, bool replaced);
    void moveFocus(ChainRowEditor* from, const std::string& fromId, int control, ChainRowEditor* to);
    void rebuildTabOrder();
    QFont headerFont() const;
    void measureHeader();
    void updateStyleSheet();
    int headerColumnAt(QPoint pos) const;
    QRect headerCell(int column) const;  // where its label is drawn
    int headerTextWidth(int column) const;

    AppStore& store_;
    Subscription subscription_;
    std::string locale_;
    std::vector<Slot> slots_;
    std::vector<int> shown_;              // indices with an editor, ascending
    std::vector<ChainRowEditor*> spare_;  // hidden editors waiting for rows that come into view
    QPointer<QScrollArea> area_;
    ChainTableColumns columns_;
    ChainColumnMeasures measures_;
    int totalHeight_ = CHAIN_HEADER_HEIGHT;

    std::unique_ptr<ChainTableReorder> reorder_;
    std::set<std::string> selected_;
    std::string anchorId_;  // the row a Shift+click extends from
};

}  // namespace zelkora
