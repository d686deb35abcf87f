/*
 * Shows the analysis verdict as a label over a rounded rectangle that the widget paints itself.
 * setOutcome stores the outcome and calls applyTheme, which picks the margins, font, colours and
 * text from the palette; paintEvent then draws the background. For NA the background is
 * transparent, so only the muted text appears.
 */
#include "ui/results/verdict_box.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "ui/results/results_style.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {

VerdictBox::VerdictBox(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    label_ = new QLabel(this);
    layout->addWidget(label_);
    // A Maximum horizontal policy keeps the box no wider than its text.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    applyTheme();
}

void VerdictBox::setOutcome(AnalysisOutcome outcome) {
    // Every keystroke gives an outcome, mostly the same one; styling the label again is not cheap.
    if (outcome == outcome_) return;
    outcome_ = outcome;
    applyTheme();
}

void VerdictBox::applyTheme() {
    const ThemePalette& p = currentPalette();
    QFont f = font();
    if (outcome_ == AnalysisOutcome::NA) {
        // No box: the text alone.
        layout()->setContentsMargins(0, 0, 0, 0);
        f.setPixelSize(14);
        f.setWeight(QFont::DemiBold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0);
        text_ = p.mutedForeground;
        background_ = Qt::transparent;
        label_->setText(QStringLiteral("NA"));
    } else {
        layout()->setContentsMargins(12, 4, 12, 4);
        f.setPixelSize(16);
        f.setWeight(QFont::Bold);
        // Letter spacing is 2.5% of the 16 px size, which is 0.4 px.
        f.setLetterSpacing(QFont::AbsoluteSpacing, 16 * 0.025);
        const VerdictColours c = outcome_ == AnalysisOutcome::OK ? okColours(p.dark) : notOkColours(p.dark);
        text_ = c.text;
        background_ = c.background;
        label_->setText(outcome_ == AnalysisOutcome::OK ? QStringLiteral("OK") : QStringLiteral("NOK"));
    }
    label_->setFont(f);
    // The label's own background stays transparent, so the rounded rectangle painted by this
    // widget shows through.
    label_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColour(text_)));
    setAccessibleName(label_->text());
    update();
}

void VerdictBox::paintEvent(QPaintEvent*) {
    // The NA state has a transparent background, so nothing is drawn.
    if (background_.alpha() == 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background_);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

}  // namespace zelkora
