// The distribution chart's geometry: the normal curve of a chain's result against its limits and
// the narrower window that the target Cpk allows. Shared by the screen chart and the reports.
#pragma once

#include <optional>
#include <string>

#include "core/model/records.hpp"
#include "core/simulation/monte_carlo.hpp"

namespace zelkora {

// Fixed colours of the chart (the screen variant replaces the mean colour by a theme colour).
namespace ChartPalette {
inline constexpr const char* outOfSpec = "#f87171";
inline constexpr const char* inSpec = "#bbf7d0";
inline constexpr const char* specLimitStroke = "#737373";
inline constexpr double specLimitStrokeWidth = 1;
inline constexpr const char* processSpreadStroke = "#64748b";
inline constexpr double processSpreadStrokeWidth = 1;
inline constexpr const char* processSpreadStrokeDasharray = "3 2";
inline constexpr const char* targetCpkStroke = "#d97706";
inline constexpr double targetCpkStrokeWidth = 1;
inline constexpr const char* targetCpkStrokeDasharray = "2 2";
inline constexpr const char* meanStroke = "#0d9488";
inline constexpr const char* histogram = "#6366f1";
}  // namespace ChartPalette

// Canvas constants in SVG user units.
namespace ChartCanvas {
inline constexpr double width = 320;
inline constexpr double height = 168;
inline constexpr double marginTop = 16;
inline constexpr double marginRight = 14;
inline constexpr double marginBottom = 44;
inline constexpr double marginLeft = 14;
inline constexpr double plotWidth = width - marginLeft - marginRight;    // 292
inline constexpr double plotHeight = height - marginTop - marginBottom;  // 108
inline constexpr double baseY = height - marginBottom;                   // 124
inline constexpr double markerTopY = marginTop - 2;                      // 14
inline constexpr double meanLabelOffset = 10;
inline constexpr double limitLabelOffset = 12;
inline constexpr double cpkLabelOffset = 22;
inline constexpr double limitTickHeight = 5;
inline constexpr double targetLineSuppression = 2;
inline constexpr int curveSamples = 81;
}  // namespace ChartCanvas

enum class LimitingSide { Lower, Upper };

struct CapabilityMarkers {
    double minus3SigmaX = 0;
    double plus3SigmaX = 0;
    double cpk = 0;
    LimitingSide limitingSide = LimitingSide::Lower;
    std::optional<double> targetLowerX;
    std::optional<double> targetUpperX;
    double targetCpk = 0;
    std::optional<double> lowerX;
    std::optional<double> upperX;
};

struct DistributionChartGeometry {
    std::optional<double> lower;
    std::optional<double> upper;
    double baseY = ChartCanvas::baseY;
    std::string area;
    std::optional<std::string> leftArea;
    std::optional<std::string> centerArea;
    std::optional<std::string> rightArea;
    std::optional<double> lowerX;
    std::optional<double> upperX;
    double meanX = 0;
    double mean = 0;
    std::optional<CapabilityMarkers> capabilityMarkers;
    // The simulated histogram as one closed step outline, when one was given and has samples in
    // view. Both it and the curve are densities on one scale, so their areas match.
    std::optional<std::string> histogramArea;
};

// Nothing when the chart cannot be drawn: σ not a finite number above 0, or a result so large that
// the axis itself is not finite. A histogram (of simulated results) is drawn over the curve's axis:
// bins beyond it are cut off, and when its highest bar would rise above the plot, curve and bars
// shrink together. An empty or malformed histogram draws nothing.
std::optional<DistributionChartGeometry> computeDistributionChart(
    const ChainAnalysis& analysis, const LimitValue& lowerLimit, const LimitValue& upperLimit,
    const SimulatedHistogram* histogram = nullptr);

}  // namespace zelkora
