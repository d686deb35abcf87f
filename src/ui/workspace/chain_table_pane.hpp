// ChainTablePane: the upper panel of the workspace split: the toolbar strip with Add Dimension
// Row, and the chain table in a vertically scrolling area.
#pragma once

#include <QWidget>
#include <string>

class QPushButton;
class QScrollArea;

namespace zelkora {

class AppStore;
class ChainTable;

class ChainTablePane : public QWidget {
    Q_OBJECT
public:
    ChainTablePane(AppStore& store, QWidget* parent = nullptr);
    ~ChainTablePane() override;

    ChainTable* table() const { return table_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QPushButton* addRowButton() const { return addRow_; }

private:
    AppStore& store_;
    int token_ = -1;
    ChainTable* table_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QPushButton* addRow_ = nullptr;
};

}  // namespace zelkora
