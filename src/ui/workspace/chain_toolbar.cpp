#include "ui/workspace/chain_toolbar.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

#include "core/i18n/translate.hpp"
#include "core/store/app_store.hpp"
#include "ui/kit/button_styles.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {

ChainToolbar::ChainToolbar(AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(QStringLiteral("ChainToolbar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 9);  // 8 px padding and the 1 px bottom border
    layout->addStretch(1);
    addRow_ = new QPushButton(this);
    styleSolidButton(addRow_, 28, QStringLiteral("plus"));
    connect(addRow_, &QPushButton::clicked, this, [this] {
        store_.addChainRow();
        emit rowAdded();
    });
    layout->addWidget(addRow_);
    connect(&ThemeNotifier::instance(), &ThemeNotifier::paletteChanged, this, [this] { update(); });

    const auto retranslate = [this] {
        addRow_->setText(QString::fromStdString(translate(store_.state().locale, "workspace.addRow")));
    };
    subscription_ = store_.subscribe(field::Locale, [retranslate](FieldMask) { retranslate(); });
    retranslate();
}

void ChainToolbar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(QRect(0, height() - 1, width(), 1), currentPalette().border);
}

}  // namespace zelkora
