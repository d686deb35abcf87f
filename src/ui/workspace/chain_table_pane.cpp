#include "ui/workspace/chain_table_pane.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/i18n/translate.hpp"
#include "core/store/app_store.hpp"
#include "ui/theme/theme_palette.hpp"
#include "ui/workspace/button_styles.hpp"
#include "ui/workspace/chain_table.hpp"

namespace zelkora {
namespace {

// The full-width strip above the table, with its 1 px bottom border.
class ToolbarStrip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(0, height() - 1, width(), 1), currentPalette().border);
    }
};

}  // namespace

ChainTablePane::ChainTablePane(AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* strip = new ToolbarStrip(this);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(16, 8, 16, 9);
    stripLayout->addStretch(1);
    addRow_ = new QPushButton(strip);
    styleSolidButton(addRow_, 28, QStringLiteral("plus"));
    connect(addRow_, &QPushButton::clicked, this, [this] {
        store_.addChainRow();
        // Show the new row at the end of the list once the table has its new height.
        QTimer::singleShot(0, this, [this] {
            if (!table_->editors().empty()) scroll_->ensureWidgetVisible(table_->editors().back(), 0, 8);
        });
    });
    stripLayout->addWidget(addRow_);
    column->addWidget(strip);
    connect(&ThemeNotifier::instance(), &ThemeNotifier::paletteChanged, strip, [strip] { strip->update(); });

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll_);
    content->setObjectName(QStringLiteral("chainTableContent"));
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(16, 8, 16, 8);
    contentLayout->setSpacing(0);
    table_ = new ChainTable(store_, content);
    contentLayout->addWidget(table_);
    contentLayout->addStretch(1);
    scroll_->setWidget(content);
    column->addWidget(scroll_, 1);

    token_ = store_.subscribe(field::Locale, [this](FieldMask) {
        addRow_->setText(QString::fromStdString(translate(store_.state().locale, "workspace.addRow")));
    });
    addRow_->setText(QString::fromStdString(translate(store_.state().locale, "workspace.addRow")));
}

ChainTablePane::~ChainTablePane() { store_.unsubscribe(token_); }

}  // namespace zelkora
