#include "ui/results/chain_items_list.hpp"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/results/results_style.hpp"
#include "ui/results/wrap_label.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {

ChainItemBox::ChainItemBox(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(2);
    // Word-wrapped labels that keep their height per width: a keystroke lays the list out again,
    // and only the boxes whose texts changed are measured anew.
    for (auto [label, name] : {std::pair{&title_, "itemTitle"},
                               {&details_, "itemDetails"},
                               {&contribution_, "itemContribution"}}) {
        *label = new WrapLabel(this);
        (*label)->setObjectName(QString::fromLatin1(name));
        (*label)->setTextFormat(Qt::PlainText);
    }
    QFont titleFont = title_->font();
    titleFont.setPixelSize(12);
    titleFont.setWeight(QFont::Medium);
    title_->setFont(titleFont);
    for (QLabel* l : {details_, contribution_}) {
        QFont f = l->font();
        f.setPixelSize(11);
        l->setFont(f);
    }
    for (QLabel* l : {title_, details_, contribution_}) layout->addWidget(l);
    applyTheme();
}

void ChainItemBox::setTexts(const ChainItemTexts& texts) {
    title_->setText(QString::fromStdString(texts.title));
    details_->setText(QString::fromStdString(texts.details));
    contribution_->setText(texts.contribution ? QString::fromStdString(*texts.contribution) : QString());
    contribution_->setVisible(texts.contribution.has_value());
    setAccessibleName(title_->text());
}

void ChainItemBox::applyTheme() {
    const ThemePalette& p = currentPalette();
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(p.foreground)));
    const QString muted = QStringLiteral("color: %1;").arg(cssColour(p.mutedForeground));
    details_->setStyleSheet(muted);
    contribution_->setStyleSheet(muted);
    update();
}

void ChainItemBox::paintEvent(QPaintEvent*) {
    const ThemePalette& p = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border = p.border;
    border.setAlphaF(border.alphaF() * 0.6);
    QColor bg = p.background;
    bg.setAlphaF(bg.alphaF() * 0.5);
    painter.setPen(QPen(border, 1));
    painter.setBrush(bg);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

ChainItemsList::ChainItemsList(QWidget* parent) : QWidget(parent) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(6);
    unlisted_ = new WrapLabel(this);
    unlisted_->setObjectName(QStringLiteral("chainItemsUnlisted"));
    QFont f = unlisted_->font();
    f.setPixelSize(11);
    unlisted_->setFont(f);
    unlisted_->hide();
    layout_->addWidget(unlisted_);
    applyTheme();
}

void ChainItemsList::setItems(const std::vector<ChainItemTexts>& items, const QString& unlistedText) {
    while (boxes_.size() > items.size()) {
        delete boxes_.back();
        boxes_.pop_back();
    }
    while (boxes_.size() < items.size()) {
        auto* box = new ChainItemBox(this);
        layout_->insertWidget(static_cast<int>(boxes_.size()), box);
        boxes_.push_back(box);
    }
    for (std::size_t i = 0; i < items.size(); ++i) boxes_[i]->setTexts(items[i]);
    if (unlisted_->text() != unlistedText) unlisted_->setText(unlistedText);
    unlisted_->setVisible(!unlistedText.isEmpty());
}

void ChainItemsList::applyTheme() {
    for (ChainItemBox* b : boxes_) b->applyTheme();
    unlisted_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(currentPalette().mutedForeground)));
}

}  // namespace zelkora
