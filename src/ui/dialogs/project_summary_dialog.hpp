// ProjectSummaryDialog: the key results of every chain, with the unsaved edits of the active
// chain included, and the counts of the verdicts.
#pragma once

#include <vector>

#include "core/model/project_summary.hpp"
#include "core/store/subscription.hpp"
#include "ui/dialogs/modal_dialog.hpp"

class QLabel;
class QScrollArea;

namespace zelkora {

class AppStore;
class ProjectSummaryTable;

class ProjectSummaryDialog : public ModalDialog {
    Q_OBJECT
public:
    ProjectSummaryDialog(AppStore& store, QWidget* window);

signals:
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void fitTableHeight();

    AppStore& store_;
    Subscription subscription_;
    std::vector<ProjectSummaryRow> rows_;
    QLabel* counts_ = nullptr;
    QLabel* empty_ = nullptr;
    QScrollArea* tableScroll_ = nullptr;
    ProjectSummaryTable* table_ = nullptr;
    QPushButton* close_ = nullptr;
};

// The table of the summary: as wide as its room but at least 960 px, drawn with the palette in
// force. Where the columns' texts need more, the wrapping columns (label, description) give way.
class ProjectSummaryTable : public QWidget {
    Q_OBJECT
public:
    // Painted in the palette the store puts in force.
    ProjectSummaryTable(AppStore& store, QWidget* parent);
    void setRows(std::vector<ProjectSummaryColumn> columns, std::vector<ProjectSummaryRow> rows);
    QSize sizeHint() const override;
    // The table is never narrower than MIN_WIDTH, nor than its columns need to show every text
    // but the wrapping ones in full: its area scrolls sideways below that.
    QSize minimumSizeHint() const override;
    int contentWidth() const;
    // The widths the columns are drawn at now, in order.
    std::vector<int> columnWidths() const { return layoutFor(width()).w; }
    static constexpr int CELL_PADDING = 8;
    int heightForWidth(int width) const override;

    static constexpr int MIN_WIDTH = 960;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Layout {
        std::vector<int> x, w, rowTop, rowHeight;
        int headerHeight = 0;
        int height = 0;
    };
    Layout layoutFor(int width) const;
    QFont cellFont(const ProjectSummaryColumn& c) const;
    // The cells' texts line by line, the header first: the accessible description, since the
    // table is painted.
    QStringList lineTexts() const;

    std::vector<ProjectSummaryColumn> columns_;
    std::vector<ProjectSummaryRow> rows_;
    std::vector<int> natural_;
};

}  // namespace zelkora
