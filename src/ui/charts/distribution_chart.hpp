// The distribution chart on screen: the report's drawing with the theme's colours for the
// baseline, the curve and the mean, the catalogue's texts, full width with the aspect kept.
#pragma once

#include <QImage>
#include <QWidget>
#include <optional>
#include <string>

#include "core/charts/distribution_chart.hpp"
#include "core/charts/distribution_chart_svg.hpp"
#include "core/model/records.hpp"
#include "core/simulation/monte_carlo.hpp"

namespace zelkora {

class AppStore;
struct ThemePalette;

// How much larger than the canvas says the chart draws its texts at this width, so that none is
// under 9 px on screen (1 at 411 px and wider).
double distributionChartTextScale(int width);

// How the screen draws the chart: the palette's colours for the baseline, the curve and the mean,
// the catalogue's texts in the locale, and the texts scaled as distributionChartTextScale says.
DistributionChartStyle screenChartStyle(const ThemePalette& palette, const std::string& locale,
                                        double textScale);

class DistributionChart : public QWidget {
    Q_OBJECT
public:
    // Drawn in the palette the store puts in force.
    DistributionChart(AppStore& store, QWidget* parent);
    ~DistributionChart() override;

    // Recomputes the drawing; the pixels are made on the next paint. A histogram (the chain's
    // current simulation) is drawn behind the curve. A chain that cannot be drawn gets a box that
    // says why, and the same words as the accessible description.
    void setData(const ChainAnalysis& analysis, const LimitValue& lowerLimit, const LimitValue& upperLimit,
                 const std::string& locale, const SimulatedHistogram* histogram = nullptr);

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
