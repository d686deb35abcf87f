// ChainRowEditor: one row of the chain table. A linear row takes one line, a hole/shaft row two,
// with its first and second member in the order the row gives. Every edit goes straight to the
// store; the editor keeps nothing but the texts being typed.
#pragma once

#include <QWidget>
#include <array>
#include <string>

#include "core/model/drawn_tolerance.hpp"
#include "core/model/records.hpp"
#include "ui/kit/icon_button.hpp"
#include "ui/workspace/chain_table_columns.hpp"

class QLineEdit;

namespace zelkora {

class AppStore;
class AlignmentMenu;
class DirectionToggle;
class DistributionMenu;
class NumericField;
class RowTypeSwitch;
class ToleranceField;

// What the table does with the drag handle's pointer and key events.
class RowDragController {
public:
    virtual ~RowDragController() = default;
    virtual void handlePressed(QWidget* rowEditor, QPoint globalPos) = 0;
    virtual void handleMoved(QWidget* rowEditor, QPoint globalPos) = 0;
    virtual void handleReleased(QWidget* rowEditor, QPoint globalPos) = 0;
    // True when the key was taken by reordering.
    virtual bool handleKey(QWidget* rowEditor, int key) = 0;
};

class DragHandle : public IconButton {
    Q_OBJECT
public:
    DragHandle(RowDragController* controller, QWidget* rowEditor, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    RowDragController* controller_;
    QWidget* rowEditor_;
};

class ChainRowEditor : public QWidget {
    Q_OBJECT
signals:
    // The order of the controls changed (the members swapped lines).
    void tabOrderChanged();

public:
    ChainRowEditor(AppStore& store, RowDragController* drag, ItemType type, QWidget* parent);

    const std::string& rowId() const { return rowId_; }
    ItemType itemType() const { return type_; }
    int rowHeight() const { return type_ == ItemType::Linear ? CHAIN_LINE_HEIGHT : 2 * CHAIN_LINE_HEIGHT; }
    // Where a hole/shaft row's part fields start in the Part column: after the swap button and the
    // member label, whose width depends on the language.
    static int partFieldLeft(const std::string& locale);

    // Shows the row; only what differs from what is shown is touched. reset (and a row other than
    // the one shown) drops whatever was typed and not taken: the editor stands for the row as the
    // store holds it.
    void setRow(const ChainRow& row, const std::string& locale, bool reset = false);
    void setColumns(const ChainTableColumns& columns);

    // The focusable controls in reading order, for the table's Tab order.
    QList<QWidget*> tabOrder() const;
    RowTypeSwitch* typeSwitch() const { return typeSwitch_; }

    // While the row is picked up: drawn on the muted background (linear rows) for the drag image.
    void setLifted(bool lifted);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Member {
        QLineEdit* part = nullptr;
        QLineEdit* description = nullptr;
        NumericField* nominal = nullptr;
        ToleranceField* tolerance = nullptr;
        NumericField* cp = nullptr;
        DistributionMenu* distribution = nullptr;
    };

    QLineEdit* makeText(int horizontalPadding);
    NumericField* makeNumber(bool allowNegative);
    ToleranceField* makeTolerance(RowPart part);
    DistributionMenu* makeDistribution(RowPart part);
    void buildLinear();
    void buildShaftHole();
    void buildMember(Member& m, bool hole);
    void layoutChildren();
    void retranslate();
    void updateSigns();
    QRect memberLabelRect(int line) const;
    bool memberOnLine(int line) const;  // true for the hole
    const Member& firstMember() const;
    const Member& secondMember() const;

    AppStore& store_;
    RowDragController* drag_;
    ItemType type_;
    std::string rowId_;
    std::string locale_;
    bool hasLocale_ = false;
    ShaftHoleOrder order_ = ShaftHoleOrder::HoleFirst;
    ChainTableColumns columns_;
    bool hovered_ = false;
    bool lifted_ = false;
    bool holeUnpaired_ = false;
    bool shaftUnpaired_ = false;
    std::array<bool, 2> drawnLines_{};  // per line: the tolerance is drawn, so no "±" before it
    // The row as last shown, to tell the tolerance fields of changes made elsewhere.
    std::optional<ChainRow> shownRow_;

    DragHandle* handle_ = nullptr;
    NumericField* no_ = nullptr;
    RowTypeSwitch* typeSwitch_ = nullptr;
    IconButton* delete_ = nullptr;
    // Linear rows.
    QLineEdit* part_ = nullptr;
    QLineEdit* description_ = nullptr;
    DirectionToggle* direction_ = nullptr;
    NumericField* nominal_ = nullptr;
    ToleranceField* tolerance_ = nullptr;
    NumericField* cp_ = nullptr;
    DistributionMenu* distribution_ = nullptr;
    // Hole/shaft rows.
    IconButton* swap_ = nullptr;
    AlignmentMenu* alignment_ = nullptr;
    Member hole_;
    Member shaft_;
};

}  // namespace zelkora
