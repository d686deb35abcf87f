#include "ui/workspace/chain_table_pane.hpp"

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/store/app_store.hpp"
#include "ui/workspace/chain_table.hpp"

namespace zelkora {

namespace {
constexpr int CONTENT_MARGIN_TOP = 8;
constexpr int ROWS_IN_VIEW = 5;
}  // namespace

ChainTablePane::ChainTablePane(AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("chainTableScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    // Narrower than the table's minimum, the area scrolls sideways rather than squeeze columns.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Made in the viewport, where the scroll area puts it: moving it there once filled would
    // restyle every row editor again.
    auto* content = new QWidget(scroll_->viewport());
    content->setObjectName(QStringLiteral("chainTableContent"));
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(16, CONTENT_MARGIN_TOP, 16, 8);
    contentLayout->setSpacing(0);
    table_ = new ChainTable(store_, content);
    contentLayout->addWidget(table_);
    contentLayout->addStretch(1);
    scroll_->setWidget(content);
    table_->followScrollArea(scroll_);
    column->addWidget(scroll_, 1);
}

ChainTablePane::~ChainTablePane() = default;

QSize ChainTablePane::sizeHint() const {
    const int rows = CONTENT_MARGIN_TOP + CHAIN_HEADER_HEIGHT + ROWS_IN_VIEW * CHAIN_LINE_HEIGHT;
    return {QWidget::sizeHint().width(), rows + scroll_->horizontalScrollBar()->sizeHint().height()};
}

void ChainTablePane::revealLastRow() {
    // Once the table has its new height.
    QTimer::singleShot(0, this, [this] {
        if (table_->rowCount() > 0) table_->revealRow(table_->rowCount() - 1);
    });
}

}  // namespace zelkora
