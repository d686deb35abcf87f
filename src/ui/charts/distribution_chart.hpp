// The distribution chart on screen: the report's drawing with the theme's colours for the
// baseline, the curve and the mean, the catalogue's texts, full width with the aspect kept.
#pragma once

#include <QImage>
#include <QWidget>
#include <optional>
#include <string>

#include "core/charts/distribution_chart.hpp"
#include "core/model/records.hpp"
#include "core/simulation/monte_carlo.hpp"

namespace zelkora {

class AppStore;

// How much larger than the canvas says the chart draws its texts at this width, so that none is
// under 9 px on screen (1 at 411 px and wider).
double distributionChartTextScale(int width);

class DistributionChart : public QWidget {
    Q_OBJECT
public:
    // Drawn in the palette the store puts in force.
    DistributionChart(AppStore& store, QWidget* parent);
    ~DistributionChart() override;

    // Recomputes the drawing; the pixels are made on the next paint. A histogram (the chain's
    // current simulation) is drawn behind the curve.
    void setData(const ChainAnalysis& analysis, const LimitValue& lowerLimit, const LimitValue& upperLimit,
                 const std::string& locale, const SimulatedHistogram* histogram = nullptr);

    bool showsHistogram() const { return geometry_ && geometry_->histogramArea.has_value(); }

    bool isDrawable() const { return geometry_.has_value(); }
    // The SVG text drawn now (empty in the not-drawable state).
    const std::string& svgText() const { return svg_; }
    // The text of the not-drawable box.
    QString emptyText() const { return emptyText_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildSvg();

    std::optional<DistributionChartGeometry> geometry_;
    std::string locale_ = LOCALE_EN_US;
    std::string svg_;
    QString emptyText_;
    QImage image_;  // svg_ at the current size and pixel ratio; null when stale
    double textScale_ = 1;
};

}  // namespace zelkora
