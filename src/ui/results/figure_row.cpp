#include "ui/results/figure_row.hpp"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "ui/results/wrap_label.hpp"

namespace zelkora {
namespace {

// The formula hint gives way first when the row is narrow: it is elided and shows its whole text
// as a tooltip, so the label and the value keep their room.
class HintLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect r = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, r.width());
        setToolTip(shown == text() ? QString() : text());
        p.setPen(palette().color(foregroundRole()));
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
};

}  // namespace

FigureRow::FigureRow(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Coloured by the results panel's sheet, by these names.
    label_ = new WrapLabel(this);
    label_->setObjectName(QStringLiteral("figureLabel"));
    label_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    value_ = new QLabel(this);
    value_->setObjectName(QStringLiteral("figureValue"));
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    mono.setWeight(QFont::Medium);
    value_->setFont(mono);
    // A figure is never cut: the value keeps the width of its whole text.
    value_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    layout->addWidget(label_, 0, Qt::AlignVCenter);
    layout->addSpacing(4);
    // The hint goes here when a row first has one (most never do).
    layout->addSpacing(8);  // label and value stand at least 8 px apart
    layout->addWidget(value_, 0, Qt::AlignVCenter);
}

void FigureRow::setTexts(const QString& label, const QString& value, const QString& hint) {
    label_->setText(label);
    value_->setText(value);
    if (!hint_ && !hint.isEmpty()) {
        hint_ = new HintLabel(this);
        hint_->setObjectName(QStringLiteral("figureHint"));
        hint_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        QFont hintFont = hint_->font();
        hintFont.setPixelSize(10);
        hintFont.setWeight(QFont::Normal);
        hint_->setFont(hintFont);
        static_cast<QHBoxLayout*>(layout())->insertWidget(2, hint_, 1, Qt::AlignVCenter);
        hint_->stackUnder(value_);  // the children in reading order: label, hint, value
    }
    if (hint_) {
        hint_->setText(hint);
        hint_->setVisible(!hint.isEmpty());
    }
    setAccessibleName(label);
}

}  // namespace zelkora
