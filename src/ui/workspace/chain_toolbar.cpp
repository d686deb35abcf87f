#include "ui/workspace/chain_toolbar.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

#include "core/i18n/translate.hpp"
#include "core/persistence/project_file.hpp"
#include "core/store/app_store.hpp"
#include "ui/kit/button_styles.hpp"
#include "ui/theme/follow_theme.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {

ChainToolbar::ChainToolbar(AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(QStringLiteral("ChainToolbar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 9);  // 8 px padding and the 1 px bottom border
    layout->addStretch(1);
    addRow_ = new QPushButton(this);
    addRow_->setObjectName(QStringLiteral("addRow"));
    styleSolidButton(addRow_, store_, 28, QStringLiteral("plus"));
    connect(addRow_, &QPushButton::clicked, this, [this] {
        store_.addChainRow();
        emit rowAdded();
    });
    layout->addWidget(addRow_);
    followTheme(this, store_, [this] { update(); });

    // A project that holds as many rows as a file can takes no more: the button says so instead of
    // doing nothing. Every keystroke changes the rows, so the button is touched only when the
    // language or whether there is room changes.
    const auto refresh = [this](bool localeChanged) {
        const AppState& state = store_.state();
        const bool room = roomForRows(state) > 0;
        if (!localeChanged && room == addRow_->isEnabled()) return;
        addRow_->setText(QString::fromStdString(translate(state.locale, "workspace.addRow")));
        addRow_->setEnabled(room);
        addRow_->setToolTip(
            room ? QString()
                 : QString::fromStdString(translate(state.locale, "rows.projectAtLimit",
                                                    {{"limit", static_cast<double>(MAX_FILE_ROWS)}})));
    };
    subscription_ = store_.subscribe(field::Locale | field::ChainRows | field::ChainList,
                                     [refresh](FieldMask m) { refresh((m & field::Locale) != 0); });
    refresh(true);
}

void ChainToolbar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(QRect(0, height() - 1, width(), 1), currentPalette().border);
}

}  // namespace zelkora
