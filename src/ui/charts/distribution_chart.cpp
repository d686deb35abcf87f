/*
 * Shows the distribution chart. setData computes its geometry from the analysis, the limits and an
 * optional histogram. rebuildSvg turns the geometry into SVG text styled from the palette, locale
 * and text scale, and paintEvent rasterises that text into a cached image at the widget's pixel
 * size. The width sets a text scale that enlarges texts on narrow widgets, which changes the
 * height reported by heightForWidth. When there is no geometry, a dashed box with the reason is
 * drawn instead.
 */
#include "ui/charts/distribution_chart.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <cmath>

#include "core/charts/distribution_chart_svg.hpp"
#include "core/i18n/translate.hpp"
#include "ui/kit/svg_image.hpp"
#include "ui/theme/follow_theme.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {
namespace {

// Height of the not-drawable box: it is both its preferred and its minimum height.
constexpr int EMPTY_MIN_HEIGHT = 120;
// The chart's smallest text is 7 units of its 320-unit canvas; on screen no text is under 9 px.
constexpr double MIN_TEXT_PX = 9;
constexpr double SMALLEST_TEXT_UNITS = 7;

// Qt keeps alpha in 16 bits: three decimals say all there is, and keep the text short.
SvgPaint paintOf(const QColor& c, double opacity = 1.0) {
    return {c.name(QColor::HexRgb).toStdString(), std::round(double(c.alphaF()) * opacity * 1000) / 1000};
}

}  // namespace

// The accessible name is first set in the default locale; setData sets it again in the data's
// locale.
DistributionChart::DistributionChart(AppStore& store, QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(QString::fromStdString(translate(locale_, "chart.ariaLabel")));
    followTheme(this, store, [this] {
        rebuildSvg();
        update();
    });
}

DistributionChart::~DistributionChart() = default;

void DistributionChart::setData(const ChainAnalysis& analysis, const LimitValue& lowerLimit,
                                const LimitValue& upperLimit, const std::string& locale,
                                const SimulatedHistogram* histogram) {
    // The drawable and empty states report different heights, so the layout is only asked again
    // when the state flips.
    const bool wasDrawable = geometry_.has_value();
    geometry_ = computeDistributionChart(analysis, lowerLimit, upperLimit, histogram);
    locale_ = locale;
    emptyText_ = QString::fromStdString(translate(locale_, "chart.needValidStats"));
    setAccessibleName(QString::fromStdString(translate(locale_, "chart.ariaLabel")));
    // The description carries the empty text only when nothing is drawn; a drawn chart clears it.
    setAccessibleDescription(geometry_ ? QString() : emptyText_);
    rebuildSvg();
    if (wasDrawable != geometry_.has_value()) updateGeometry();
    update();
}

// Without geometry both the SVG and the pixels are dropped, and paintEvent draws the empty box.
void DistributionChart::rebuildSvg() {
    if (!geometry_) {
        svg_.clear();
        image_ = QImage();
        return;
    }
    std::string svg =
        buildDistributionChartSvg(*geometry_, screenChartStyle(currentPalette(), locale_, textScale_));
    // An edit that leaves the drawing as it was keeps the pixels.
    if (svg == svg_) return;
    svg_ = std::move(svg);
    image_ = QImage();
}

// The label lambdas capture the locale by value, so the style does not depend on the caller's
// string.
DistributionChartStyle screenChartStyle(const ThemePalette& palette, const std::string& locale,
                                        double textScale) {
    DistributionChartStyle style;
    style.fixedSize = false;
    style.ariaLabel = translate(locale, "chart.ariaLabel");
    style.fontFamily = "Geist, sans-serif";
    style.baselineStroke = paintOf(palette.border);
    // The curve is drawn at 70 % of the foreground's own alpha.
    style.curveStroke = paintOf(palette.foreground, 0.7);
    style.meanStroke = paintOf(palette.chart2);
    style.targetCpkLabel = [locale](const std::string& v) {
        return translate(locale, "chart.targetCpk", {{"value", v}});
    };
    style.cpkLabel = [locale](const std::string& v) {
        return translate(locale, "chart.cpk", {{"value", v}});
    };
    style.textScale = textScale;
    return style;
}

// The smallest text measures 7 × width / canvas width px; the scale brings it up to 9 px. At 200
// px on the 320-unit canvas that is 4.375 px, so the scale is 9 / 4.375 ≈ 2.06. The scale is never
// below 1, and a width of zero or less gives 1.
double distributionChartTextScale(int width) {
    if (width <= 0) return 1.0;
    return std::max(1.0, MIN_TEXT_PX / (SMALLEST_TEXT_UNITS * width / ChartCanvas::width));
}

// The canvas-unit height for that width's text scale, scaled by width / canvas width and rounded.
// On the 320-unit canvas, a 160-unit drawing at 640 px is 320 px high.
int DistributionChart::heightForWidth(int width) const {
    if (!geometry_) return EMPTY_MIN_HEIGHT;
    const double height = distributionChartHeight(distributionChartTextScale(width));
    return static_cast<int>(std::lround(width * height / ChartCanvas::width));
}

QSize DistributionChart::sizeHint() const { return {320, heightForWidth(320)}; }

// Shrinks below the preferred size only when a chart is drawn; the empty box keeps its full
// height.
QSize DistributionChart::minimumSizeHint() const { return {80, geometry_ ? 42 : EMPTY_MIN_HEIGHT}; }

// Any resize changes the pixel size, so the image is always dropped. The SVG and the layout height
// only change when the text scale does.
void DistributionChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    image_ = QImage();
    // A narrower chart draws its texts larger, to keep them readable.
    const double scale = distributionChartTextScale(width());
    if (scale != textScale_) {
        textScale_ = scale;
        rebuildSvg();
        updateGeometry();
    }
}

void DistributionChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemePalette& p = currentPalette();
    if (!geometry_) {
        // The not-drawable box: dashed border, rounded corners, half-transparent background.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor bg = p.background;
        bg.setAlphaF(bg.alphaF() * 0.5);
        QPen pen(p.border, 1, Qt::DashLine);
        painter.setPen(pen);
        painter.setBrush(bg);
        painter.drawRoundedRect(box, 6, 6);
        QFont f = font();
        f.setPixelSize(11);
        painter.setFont(f);
        painter.setPen(p.mutedForeground);
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, emptyText_);
        return;
    }
    // The drawing fills the width; the height follows the aspect (the layout may give more).
    const int w = width();
    // When the layout gives more height than the aspect needs, the image keeps the aspect's height
    // and the rest stays blank.
    const int h = std::min(height(), heightForWidth(w));
    // Nothing is drawn at zero size.
    if (w <= 0 || h <= 0) return;
    const qreal dpr = devicePixelRatioF();
    const QSize pixels(static_cast<int>(std::ceil(w * dpr)), static_cast<int>(std::ceil(h * dpr)));
    if (image_.isNull() || image_.size() != pixels) {
        RenderedSvg rendered = renderSvgToSizeChecked(svg_, pixels);
        // A failed render is logged and leaves the widget blank for this paint.
        if (!rendered.ok()) {
            qWarning("Failed to draw the distribution chart: %s", rendered.error.c_str());
            return;
        }
        image_ = std::move(rendered.image);
        image_.setDevicePixelRatio(dpr);
    }
    if (!image_.isNull()) painter.drawImage(QPointF(0, 0), image_);
}

}  // namespace zelkora
