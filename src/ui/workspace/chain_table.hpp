// ChainTable: the rows of the active chain under a header line, one ChainRowEditor per row, with
// reordering by the drag handle (pointer or keyboard). Editors are kept across store changes for
// the rows that are still there, so typing never loses its field.
#pragma once

#include <QFont>
#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "core/store/subscription.hpp"
#include "ui/workspace/chain_row_editor.hpp"
#include "ui/workspace/chain_table_columns.hpp"

namespace zelkora {

class AppStore;
class DragGhost;

class ChainTable : public QWidget, public RowDragController {
    Q_OBJECT
public:
    ChainTable(AppStore& store, QWidget* parent = nullptr);

    const std::vector<ChainRowEditor*>& editors() const { return editors_; }
    ChainRowEditor* editorAt(int index) const;
    int rowTop(int index) const;  // y of a row in the table, in list order without a drag

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    const ChainTableColumns& columns() const { return columns_; }

    // Reordering (the drag handles call these).
    void handlePressed(QWidget* rowEditor, QPoint globalPos) override;
    void handleMoved(QWidget* rowEditor, QPoint globalPos) override;
    void handleReleased(QWidget* rowEditor, QPoint globalPos) override;
    bool handleKey(QWidget* rowEditor, int key) override;
    bool isDragging() const { return dragIndex_ >= 0; }
    int dragTargetIndex() const { return targetIndex_; }

    static constexpr int DRAG_THRESHOLD = 6;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refresh(bool localeChanged);
    void layoutRows();
    void rebuildTabOrder();
    int indexOf(QWidget* rowEditor) const;
    QFont headerFont() const;
    void measureHeader();
    void startDrag(int index, bool keyboard);
    void updateTarget();
    void finishDrag(bool drop);
    void updateStyleSheet();

    AppStore& store_;
    Subscription subscription_;
    std::string locale_;
    std::vector<ChainRowEditor*> editors_;
    ChainTableColumns columns_;
    int directionWidth_ = CHAIN_DIRECTION_WIDTH;

    // Drag state. dragIndex_ is the row picked up, targetIndex_ the place it would go to.
    int pressIndex_ = -1;
    QPoint pressPos_;
    int dragIndex_ = -1;
    int targetIndex_ = -1;
    bool keyboardDrag_ = false;
    int dragTop_ = 0;  // where the dragged row is drawn
    int dragStartTop_ = 0;
    DragGhost* ghost_ = nullptr;
};

}  // namespace zelkora
