#include "ui/results/chain_items_list.hpp"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/results/results_style.hpp"
#include "ui/results/wrap_label.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {

namespace {

constexpr int BOX_MARGIN_X = 8;
constexpr int BOX_MARGIN_Y = 6;
constexpr int LINE_GAP = 2;
constexpr int TEXT_FLAGS = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
constexpr int NARROWEST_TEXT = 60;

}  // namespace

ChainItemBox::ChainItemBox(QWidget* parent) : QWidget(parent) {
    titleFont_ = font();
    titleFont_.setPixelSize(12);
    titleFont_.setWeight(QFont::Medium);
    textFont_ = font();
    textFont_.setPixelSize(11);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

std::vector<ChainItemBox::Line> ChainItemBox::lines() const {
    std::vector<Line> out{{&title_, &titleFont_}, {&details_, &textFont_}};
    if (!contribution_.isEmpty()) out.push_back({&contribution_, &textFont_});
    return out;
}

void ChainItemBox::setTexts(const ChainItemTexts& texts) {
    const QString title = QString::fromStdString(texts.title);
    const QString details = QString::fromStdString(texts.details);
    const QString contribution = texts.contribution ? QString::fromStdString(*texts.contribution) : QString();
    if (title == title_ && details == details_ && contribution == contribution_) return;
    title_ = title;
    details_ = details;
    contribution_ = contribution;
    setAccessibleName(title_);
    setAccessibleDescription(contribution_.isEmpty() ? details_
                                                     : details_ + QLatin1Char('\n') + contribution_);
    forgetHeights();
    update();
}

void ChainItemBox::forgetHeights() {
    heights_.clear();
    updateGeometry();
}

int ChainItemBox::heightForWidth(int width) const {
    for (const auto& [w, h] : heights_)
        if (w == width) return h;
    const int textWidth = std::max(1, width - 2 * BOX_MARGIN_X);
    int height = 2 * BOX_MARGIN_Y;
    const std::vector<Line> all = lines();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const QFontMetrics metrics(*all[i].font);
        height += metrics.boundingRect(QRect(0, 0, textWidth, 1 << 20), TEXT_FLAGS, *all[i].text).height();
        if (i > 0) height += LINE_GAP;
    }
    if (heights_.size() >= 4) heights_.erase(heights_.begin());
    heights_.emplace_back(width, height);
    return height;
}

QSize ChainItemBox::sizeHint() const {
    const int width = std::max(NARROWEST_TEXT + 2 * BOX_MARGIN_X, this->width());
    return {width, heightForWidth(width)};
}

QSize ChainItemBox::minimumSizeHint() const {
    const int width = NARROWEST_TEXT + 2 * BOX_MARGIN_X;
    return {width, heightForWidth(width)};
}

void ChainItemBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        QFont title = font(), text = font();
        title.setPixelSize(12);
        title.setWeight(QFont::Medium);
        text.setPixelSize(11);
        titleFont_ = title;
        textFont_ = text;
        forgetHeights();
    }
    QWidget::changeEvent(event);
}

void ChainItemBox::applyTheme() { update(); }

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

    const int textWidth = std::max(1, width() - 2 * BOX_MARGIN_X);
    int y = BOX_MARGIN_Y;
    const std::vector<Line> all = lines();
    for (std::size_t i = 0; i < all.size(); ++i) {
        painter.setFont(*all[i].font);
        painter.setPen(i == 0 ? p.foreground : p.mutedForeground);
        QRect bounds;
        painter.drawText(QRect(BOX_MARGIN_X, y, textWidth, height() - y), TEXT_FLAGS, *all[i].text, &bounds);
        y += bounds.height() + LINE_GAP;
    }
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
