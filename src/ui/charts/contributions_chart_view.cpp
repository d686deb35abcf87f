/*
 * Draws the core's contributions chart on screen as its SVG rasterised at the widget's width and
 * pixel ratio. setData copies the rows, analysis and locale. rebuild then asks
 * buildContributionsChart for a chart styled for the current palette and width, and drops the
 * cached pixels, which paintEvent renders again when next needed. The widget's height follows the
 * built chart through heightForWidth. Tooltips, the cursor and clicks all map the pointer's y to
 * an entry with entryAt, and that entry's rowIndex picks the row and its metrics.
 */
#include "ui/charts/contributions_chart_view.hpp"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

#include "core/format/number_format.hpp"
#include "core/i18n/translate.hpp"
#include "ui/kit/svg_image.hpp"
#include "ui/theme/follow_theme.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {

namespace {

// Height kept for the empty message when there is no chart.
constexpr int EMPTY_HEIGHT = 60;

// The colour as #rrggbb with opacity equal to its own alpha times the factor, rounded to three
// decimals: alpha 0.5 at opacity 0.7 gives 0.35.
SvgPaint paintOf(const QColor& c, double opacity = 1.0) {
    return {c.name(QColor::HexRgb).toStdString(), std::round(double(c.alphaF()) * opacity * 1000) / 1000};
}

}  // namespace

// The height-for-width policy lets layouts ask heightForWidth. Mouse tracking makes mouseMoveEvent
// fire with no button held, which the cursor change needs. A palette change rebuilds the chart
// with the new colours.
ContributionsChartView::ContributionsChartView(AppStore& store, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("contributionsChart"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    followTheme(this, store, [this] {
        rebuild();
        update();
    });
}

// updateGeometry is needed because a new set of rows can change the chart's height, and the layout
// must ask again.
void ContributionsChartView::setData(const ChainRows& rows, const ChainAnalysis& analysis,
                                     const std::string& locale) {
    rows_ = rows;
    analysis_ = analysis;
    locale_ = locale;
    setAccessibleName(QString::fromStdString(translate(locale_, "chart.contributions")));
    rebuild();
    updateGeometry();
    update();
}

// A width under 120, such as 0 before the first layout, is drawn as 120.
ContributionsStyle screenContributionsStyle(const ThemePalette& p, const std::string& locale, int width) {
    ContributionsStyle style;
    style.width = std::max(120, width);
    style.fixedSize = false;
    style.fontFamily = "Geist, Noto Sans SC, sans-serif";
    style.fontSize = 11;
    style.text = paintOf(p.foreground);
    style.mutedText = paintOf(p.mutedForeground);
    style.track = paintOf(p.muted);
    // Teal for the variance, amber for the worst case, a shade lighter on a dark background.
    const bool dark = p.background.lightnessF() < 0.5;
    // The bars use fixed colours, chosen by the background's lightness, rather than palette
    // entries.
    style.varianceBar = {dark ? "#2dd4bf" : "#0d9488"};
    style.worstCaseBar = {dark ? "#f59e0b" : "#d97706"};
    style.ariaLabel = translate(locale, "chart.contributions");
    style.varianceLegend = translate(locale, "chart.varianceShare");
    style.worstCaseLegend = translate(locale, "chart.worstCaseShare");
    return style;
}

// The chart is built for width(), so every resize must call this. Clearing image_ makes the next
// paint render the new SVG.
void ContributionsChartView::rebuild() {
    chart_ = buildContributionsChart(rows_, analysis_,
                                     screenContributionsStyle(currentPalette(), locale_, width()));
    image_ = QImage();
}

// The width argument is ignored: the answer is the height of the chart already built for the
// current width, rounded up (84.2 becomes 85).
int ContributionsChartView::heightForWidth(int) const {
    return chart_ ? static_cast<int>(std::ceil(chart_->height)) : EMPTY_HEIGHT;
}

QSize ContributionsChartView::sizeHint() const { return {320, heightForWidth(320)}; }

void ContributionsChartView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rebuild();
}

// The text holds the entry's label, its variance share with the row's variance beside it, and its
// worst-case share. Each share is scaled by 100 and given " %".
QString ContributionsChartView::tooltipAt(const QPoint& pos) const {
    if (!chart_) return {};
    const ContributionEntry* e = chart_->entryAt(pos.y());
    if (!e || e->rowIndex >= rows_.size()) return {};
    const auto pct = [](double share) { return formatResultNumber(FormatInput::of(share * 100), 2) + " %"; };
    const RowMetrics& m = analysis_.rowMetrics[e->rowIndex];
    std::string tip = e->label + "\n" + translate(locale_, "chart.varianceShare") + ": " +
                      pct(e->varianceShare) +
                      " (\u03C3\u00B2 = " + formatResultNumber(FormatInput::of(m.variance), 6) + ")\n" +
                      translate(locale_, "chart.worstCaseShare") + ": " + pct(e->worstCaseShare);
    return QString::fromStdString(tip);
}

// Tooltip events are handled here and return true, so Qt's default tooltip never shows. Any open
// tip is hidden when the pointer leaves the entries.
bool ContributionsChartView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = tooltipAt(help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(event);
}

// A pointing hand over an entry says it can be clicked.
void ContributionsChartView::mouseMoveEvent(QMouseEvent* event) {
    const bool over = chart_ && chart_->entryAt(event->position().y()) != nullptr;
    setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

// Only a left click on an entry whose row exists emits the row's id. The event still goes on to
// the base class.
void ContributionsChartView::mousePressEvent(QMouseEvent* event) {
    if (chart_ && event->button() == Qt::LeftButton) {
        if (const ContributionEntry* e = chart_->entryAt(event->position().y());
            e && e->rowIndex < rows_.size())
            emit rowClicked(QString::fromStdString(rows_[e->rowIndex].id));
    }
    QWidget::mousePressEvent(event);
}

void ContributionsChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ThemePalette& p = currentPalette();
    // With no chart, the translated empty message is drawn centred and wrapped in place of the
    // image.
    if (!chart_) {
        QFont f = font();
        f.setPixelSize(11);
        painter.setFont(f);
        painter.setPen(p.mutedForeground);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                         QString::fromStdString(translate(locale_, "chart.contributionsEmpty")));
        return;
    }
    // The pixel size is the chart size times the ratio, rounded up: 300×85 at 1.5 gives 450×128.
    // The cached image is reused until that size changes.
    const qreal dpr = devicePixelRatioF();
    const QSize pixels(static_cast<int>(std::ceil(chart_->width * dpr)),
                       static_cast<int>(std::ceil(chart_->height * dpr)));
    if (image_.isNull() || image_.size() != pixels) {
        RenderedSvg rendered = renderSvgToSizeChecked(chart_->svg, pixels);
        // A failed render leaves the widget blank for this paint.
        if (!rendered.ok()) return;
        image_ = std::move(rendered.image);
        image_.setDevicePixelRatio(dpr);
    }
    painter.drawImage(QPointF(0, 0), image_);
}

}  // namespace zelkora
