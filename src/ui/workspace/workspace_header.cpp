#include "ui/workspace/workspace_header.hpp"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/i18n/translate.hpp"
#include "core/store/app_store.hpp"
#include "ui/kit/icon_button.hpp"
#include "ui/kit/numeric_field.hpp"
#include "ui/theme/follow_theme.hpp"
#include "ui/theme/theme_palette.hpp"
#include "ui/workspace/export_pdf_button.hpp"
#include "ui/workspace/specification_form.hpp"
#include "ui/workspace/window_width.hpp"

namespace zelkora {

WorkspaceHeader::WorkspaceHeader(AppStore& store, HostServices& host, QWidget* parent)
    : QWidget(parent), store_(store), host_(host) {
    column_ = new QVBoxLayout(this);
    auto* column = column_;

    auto* titleLine = new QHBoxLayout;
    titleLine->setContentsMargins(0, 0, 0, 0);
    titleLine->setSpacing(8);
    title_ = new QLabel(this);
    QFont tf = title_->font();
    tf.setPixelSize(14);
    tf.setWeight(QFont::DemiBold);
    title_->setFont(tf);
    chainInfo_ = new IconButton(IconButton::Look::Ghost, this);
    chainInfo_->setFixedSize(24, 24);
    chainInfo_->setLucideIcon(QStringLiteral("settings"), 14);
    connect(chainInfo_, &QAbstractButton::clicked, this, [this] { store_.openDialog(Dialog::ChainHeader); });
    titleLine->addWidget(title_);
    titleLine->addStretch(1);
    exportPdf_ = new ExportPdfButton(store_, host_, this);
    titleLine->addWidget(exportPdf_);
    titleLine->addWidget(chainInfo_);
    column->addLayout(titleLine);

    grid_ = new QGridLayout;
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(16);
    form_ = new SpecificationForm(store_, this);
    targetCell_ = new QWidget(this);
    subGrid_ = new QGridLayout(targetCell_);
    subGrid_->setContentsMargins(0, 0, 0, 0);
    subGrid_->setHorizontalSpacing(12);
    subGrid_->setVerticalSpacing(12);
    targetField_ = labelledField(targetCell_, targetLabel_, targetCpk_);
    targetCpk_->setAllowNegative(false);
    targetCpk_->setPlaceholderText(QStringLiteral("1.5"));
    // An empty or zero target is stored as typed; the analysis falls back to 1.5.
    targetCpk_->setOnChange([this](std::optional<double> v) {
        SpecificationPatch p;
        p.targetCpk = v;
        store_.setSpecification(p);
    });
    column->addLayout(grid_);

    subscription_ = store_.subscribe(field::Specification | field::Locale,
                                     [this](FieldMask changed) { refresh(changed); });
    refresh(field::Locale);
    widthWatcher_ = new WindowWidthWatcher(this, [this](int w) { applyWidth(w); });
    followTheme(this, store_, [this] { update(); });
}

void WorkspaceHeader::applyWidth(int windowWidth) {
    const int columns = windowWidth >= 1024 ? 2 : 1;
    if (columns != gridColumns_) {
        gridColumns_ = columns;
        grid_->removeWidget(form_);
        grid_->removeWidget(targetCell_);
        grid_->addWidget(form_, 0, 0, Qt::AlignTop);
        if (columns == 2) {
            form_->setTrailingCell(nullptr);
            subGrid_->addWidget(targetField_, 0, 0, Qt::AlignTop);
            grid_->addWidget(targetCell_, 0, 1, Qt::AlignTop);
            targetCell_->show();
            QWidget::setTabOrder(form_->gasketModeBox(), targetCpk_);
        } else {
            // Narrow, the target is one more field of the form's first line, so that the table
            // below keeps the height.
            subGrid_->removeWidget(targetField_);
            form_->setTrailingCell(targetField_);
            targetCell_->hide();
        }
        grid_->setColumnStretch(0, 1);
        grid_->setColumnStretch(1, columns == 2 ? 1 : 0);
        // 12 px padding plus the 1 px bottom border; 4 px less narrow, and the title closer.
        const int pad = columns == 2 ? 12 : 8;
        column_->setContentsMargins(16, pad, 16, pad + 1);
        column_->setSpacing(columns == 2 ? 12 : 8);
    }
    const int sub = windowWidth >= 640 ? 3 : 2;
    if (sub != subColumns_) {
        subColumns_ = sub;
        // The target field takes the first of the sub-grid's equal columns.
        for (int c = 0; c < 3; ++c) {
            subGrid_->setColumnStretch(c, c < sub ? 1 : 0);
            subGrid_->setColumnMinimumWidth(c, 0);
        }
    }
}

void WorkspaceHeader::refresh(unsigned changed) {
    const AppState& st = store_.state();
    if ((changed & field::Locale) || locale_.empty()) {
        locale_ = st.locale;
        title_->setText(QString::fromStdString(translate(locale_, "workspace.chainInput")));
        const QString info = QString::fromStdString(translate(locale_, "chainHeader.trigger"));
        chainInfo_->setToolTip(info);
        chainInfo_->setAccessibleName(info);
        targetLabel_->setText(QString::fromStdString(translate(locale_, "workspace.targetCpk")));
        targetCpk_->setAccessibleName(targetLabel_->text());
    }
    targetCpk_->setValue(activeSpecification(st).targetCpk);
}

void WorkspaceHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(QRect(0, height() - 1, width(), 1), currentPalette().border);
}

}  // namespace zelkora
