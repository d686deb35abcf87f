// The distribution chart as SVG text. The report variant has fixed colours and font; the screen
// builds the same drawing with its theme's colours and catalogue texts through the style.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/charts/distribution_chart.hpp"
#include "core/model/records.hpp"

namespace zelkora {

// A colour and its opacity (1 writes no opacity attribute).
struct SvgPaint {
    std::string colour;
    double opacity = 1;
};

struct DistributionChartStyle {
    bool fixedSize = true;  // width and height attributes of 320 × 168
    std::string ariaLabel;
    std::string fontFamily = "sans-serif";
    SvgPaint baselineStroke{"#d4d4d4"};
    SvgPaint curveStroke{"#525252"};
    SvgPaint meanStroke{ChartPalette::meanStroke};
    // The simulated histogram, over the coloured zones and under the curve: a translucent fill
    // that leaves the zones' colours readable, and an outline that shows on white and on black.
    SvgPaint histogramFill{ChartPalette::histogram, 0.3};
    SvgPaint histogramStroke{ChartPalette::histogram, 0.9};
    // Label texts, given the value already formatted with 2 decimals.
    std::function<std::string(const std::string&)> targetCpkLabel;
    std::function<std::string(const std::string&)> cpkLabel;
    // Texts and their distances from the axis grow by this factor (at least 1), for a chart drawn
    // so small that its texts would be unreadable; the canvas grows downwards to hold them.
    double textScale = 1;
};

// The canvas height for a text scale: 168 unless the larger texts need more.
double distributionChartHeight(double textScale);

// The fixed style of the reports for a locale.
DistributionChartStyle reportChartStyle(std::string_view locale);

// The drawing of a computed geometry.
std::string buildDistributionChartSvg(const DistributionChartGeometry& geometry,
                                      const DistributionChartStyle& style);

// The report variant: nothing when the chart cannot be drawn.
std::optional<std::string> renderDistributionChartSvg(const ChainAnalysis& analysis,
                                                      const LimitValue& lowerLimit,
                                                      const LimitValue& upperLimit,
                                                      std::string_view locale = LOCALE_EN_US,
                                                      const SimulatedHistogram* histogram = nullptr);

}  // namespace zelkora
