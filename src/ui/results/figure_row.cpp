#include "ui/results/figure_row.hpp"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QtMath>
#include <algorithm>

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

// The value holds a fixed size, so that a new text that fits the room the row has already given it
// changes only its pixels: a label of a fixed size asks its layout for nothing when its text changes,
// and a keystroke that changes figures (most keep their width, or lose a digit) lays out no results.
// The room a text needs is measured from the font: QLabel's own size hint never falls below the
// minimum size, so while the value is held it would keep the old room for a longer text.
class ValueLabel : public QLabel {
public:
    using QLabel::QLabel;
    void setValue(const QString& value) {
        if (value == text()) return;
        setText(value);
        if (!testAttribute(Qt::WA_WState_Polished)) return;  // held when polished
        const int need = widthFor(value);
        // Kept: the text fits the width the row laid out, and leaves at most two digits' room.
        const int slack = 2 * fontMetrics().horizontalAdvance(QLatin1Char('0'));
        if (held_.isValid() && need <= held_.width() && need + slack >= held_.width() && placed()) return;
        hold(need);
    }

protected:
    bool event(QEvent* event) override {
        const bool done = QLabel::event(event);
        // What else changes the room the text needs: the font, the style and its sheet.
        const QEvent::Type type = event->type();
        if (type == QEvent::Polish || ((type == QEvent::FontChange || type == QEvent::StyleChange) &&
                                       testAttribute(Qt::WA_WState_Polished)))
            hold(widthFor(text()));
        return done;
    }

private:
    // The widest of the text's lines (a figure with its interval stands on two).
    int widthFor(const QString& text) const {
        const QFontMetricsF metrics(font());
        qreal widest = 0;
        for (const QStringView line : QStringView(text).split(u'\n'))
            widest = std::max(widest, metrics.horizontalAdvance(line.toString()));
        const QMargins m = contentsMargins();
        return qCeil(widest) + m.left() + m.right() + 2 * margin();
    }
    // The row has laid the value out at the held size, inside the row.
    bool placed() const {
        const QWidget* row = parentWidget();
        return row && size() == held_ && row->rect().contains(geometry());
    }
    // Holds the size the text needs (need: its width, as widthFor measures it) and has the row lay
    // it out again.
    void hold(int need) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        const QSize natural = sizeHint();
        held_ = QSize(std::max(natural.width(), need), natural.height());
        setFixedSize(held_);
        if (QWidget* row = parentWidget(); row && row->layout()) row->layout()->invalidate();
    }

    QSize held_;
};

FigureRow::FigureRow(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Coloured by the results panel's sheet, by these names.
    label_ = new WrapLabel(this);
    label_->setObjectName(QStringLiteral("figureLabel"));
    label_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    value_ = new ValueLabel(this);
    value_->setObjectName(QStringLiteral("figureValue"));
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    mono.setWeight(QFont::Medium);
    value_->setFont(mono);
    // A figure is never cut: the value keeps the width of its whole text.
    layout->addWidget(label_, 0, Qt::AlignVCenter);
    layout->addSpacing(4);
    // The hint goes here when a row first has one (most never do).
    layout->addSpacing(8);  // label and value stand at least 8 px apart
    layout->addWidget(value_, 0, Qt::AlignVCenter);
}

void FigureRow::setTexts(const QString& label, const QString& value, const QString& hint) {
    label_->setText(label);
    value_->setValue(value);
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
