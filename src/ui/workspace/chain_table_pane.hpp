// ChainTablePane: the upper panel of the workspace split: the chain table in a scrolling area,
// which scrolls sideways when it is narrower than the table's minimum.
#pragma once

#include <QWidget>
#include <string>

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
    // Brings the last row into view once the table has taken its new height.
    void revealLastRow();
    // Tall enough to show five one-line rows under the header, with a sideways scroll bar.
    QSize sizeHint() const override;

private:
    AppStore& store_;
    ChainTable* table_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

}  // namespace zelkora
