#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "chart_fixtures.hpp"
#include "core/charts/distribution_chart.hpp"
#include "core/charts/distribution_chart_svg.hpp"
#include "core/charts/label_nudge.hpp"
#include "core/charts/svg_text.hpp"
#include "core/model/analyze_chain.hpp"
#include "core/model/chain_factory.hpp"
#include "core/simulation/monte_carlo.hpp"

namespace zelkora {
namespace {

using charttest::limits;
using charttest::linearRow;

ChainAnalysis stats(double mean, double sigma, NumberOrNA cpk, double target = 1.5) {
    ChainAnalysis a;
    a.mean = a.nominalGap = mean;
    a.sigmaTotal = a.rssTolerance = sigma;
    a.cpk = cpk;
    a.targetCpk = target;
    return a;
}

// Smallest y (highest point) of a path's vertices.
double highestPoint(const std::string& d) {
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t pos = 0; (pos = d.find_first_of("ML", pos)) != std::string::npos; ++pos) {
        const std::size_t space = d.find(' ', pos);
        best = std::min(best, std::stod(d.substr(space + 1)));
    }
    return best;
}

// The vertices of a path of M/L commands (closed by Z).
std::vector<std::pair<double, double>> pathPoints(const std::string& d) {
    std::vector<std::pair<double, double>> points;
    for (std::size_t pos = 0; (pos = d.find_first_of("ML", pos)) != std::string::npos; ++pos) {
        std::size_t used = 0;
        const double x = std::stod(d.substr(pos + 1), &used);
        const double y = std::stod(d.substr(pos + 1 + used));
        points.emplace_back(x, y);
    }
    return points;
}

// The area a closed path encloses (shoelace).
double pathArea(const std::string& d) {
    const auto p = pathPoints(d);
    double twice = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto& [x1, y1] = p[i];
        const auto& [x2, y2] = p[(i + 1) % p.size()];
        twice += x1 * y2 - x2 * y1;
    }
    return std::abs(twice) / 2;
}

// The histogram of n draws of N(mu, sigma) in bins of the given width from lo, by the exact
// probabilities of each bin.
SimulatedHistogram normalHistogram(double mu, double sigma, double lo, double width, std::size_t bins,
                                   double n = 1e6) {
    SimulatedHistogram h;
    h.lo = lo;
    h.width = width;
    const auto cdf = [&](double x) { return 0.5 * std::erfc(-(x - mu) / (sigma * std::sqrt(2.0))); };
    for (std::size_t i = 0; i < bins; ++i) {
        const double a = lo + width * static_cast<double>(i);
        h.counts.push_back(static_cast<std::uint64_t>(std::llround(n * (cdf(a + width) - cdf(a)))));
    }
    return h;
}

struct GoldenCase {
    const char* name;
    std::vector<ChainRow> rows;
    Specification spec;
};

TEST(DistributionChartSvg, PinnedTexts) {
    const std::vector<GoldenCase> cases = {
        {"chart_seed", createSeedRows(LOCALE_EN_US), defaultSpecification()},
        {"chart_only_usl",
         {linearRow(1, 10.0, 0.1), linearRow(2, 4.0, 0.05, -1)},
         limits(LimitValue::na(), 6.5)},
        {"chart_target_cpk_1", createSeedRows(LOCALE_EN_US), limits(-1.0, 1.0, 1.0)},
        {"chart_mean_beyond_usl", {linearRow(1, 12.0, 0.3)}, limits(9.0, 11.0)},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ChainAnalysis a = analyzeChain(c.spec, c.rows);
        const std::optional<std::string> svg =
            renderDistributionChartSvg(a, c.spec.lowerLimit, c.spec.upperLimit);
        ASSERT_TRUE(svg);
        charttest::expectGolden(c.name, *svg);
    }
}

TEST(DistributionChart, SeedChainGeometryByHand) {
    const Specification spec = defaultSpecification();
    const ChainAnalysis a = analyzeChain(spec, createSeedRows(LOCALE_EN_US));
    const auto g = computeDistributionChart(a, spec.lowerLimit, spec.upperLimit);
    ASSERT_TRUE(g);
    // σ = 0.1344355, μ = −0.3: the domain is [L − σ/2, U + σ/2] = ±1.0672177, 292 units wide.
    const double sigma = 0.13443547159605138;
    const double xMin = -1 - sigma / 2;
    const double span = 2 + sigma;
    EXPECT_NEAR(*g->lowerX, 14 + (-1 - xMin) / span * 292, 1e-9);   // 23.1957
    EXPECT_NEAR(*g->upperX, 306 - (-1 - xMin) / span * 292, 1e-9);  // 296.8043
    EXPECT_NEAR(g->meanX, 118.958703, 1e-6);
    ASSERT_TRUE(g->capabilityMarkers);
    const CapabilityMarkers& m = *g->capabilityMarkers;
    EXPECT_EQ(m.limitingSide, LimitingSide::Lower);
    EXPECT_NEAR(*m.targetLowerX, 14 + (-0.3 - 0.7 / 1.5 - xMin) / span * 292, 1e-9);  // 55.1167
    EXPECT_NEAR(m.minus3SigmaX, 14 + (-0.3 - 3 * sigma - xMin) / span * 292, 1e-9);
    EXPECT_DOUBLE_EQ(m.targetCpk, 1.5);
    EXPECT_EQ(g->area.rfind("M14 124L14 ", 0), 0u);
    EXPECT_EQ(g->area.substr(g->area.size() - 9), "L306 124Z");
    // The tails beyond the target window stay within one unit of the baseline: no red at all.
    EXPECT_FALSE(g->leftArea);
    EXPECT_FALSE(g->rightArea);
    ASSERT_TRUE(g->centerArea);
    EXPECT_NEAR(highestPoint(*g->centerArea), 16, 0.2);
}

TEST(DistributionChart, NotDrawableWithoutSpread) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& [mean, sigma] :
         {std::pair{0.0, 0.0}, {0.0, -1.0}, {0.0, nan}, {0.0, inf}, {inf, 1.0}, {1e308, 1e308}}) {
        SCOPED_TRACE(::testing::PrintToString(mean) + " " + ::testing::PrintToString(sigma));
        const ChainAnalysis a = stats(mean, sigma, NumberOrNA::na());
        EXPECT_FALSE(computeDistributionChart(a, -1.0, 1.0));
        EXPECT_FALSE(renderDistributionChartSvg(a, -1.0, 1.0));
    }
    // An empty chain has σ 0.
    const Specification spec = defaultSpecification();
    EXPECT_FALSE(renderDistributionChartSvg(analyzeChain(spec, {}), spec.lowerLimit, spec.upperLimit));
}

TEST(DistributionChart, WithoutLimitsTheWholeCurveIsGreen) {
    const auto g =
        computeDistributionChart(stats(2, 0.5, NumberOrNA::na()), LimitValue::na(), LimitValue::na());
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->capabilityMarkers);
    EXPECT_FALSE(g->lowerX);
    EXPECT_FALSE(g->upperX);
    EXPECT_FALSE(g->leftArea);
    EXPECT_FALSE(g->rightArea);
    ASSERT_TRUE(g->centerArea);
    EXPECT_EQ(g->centerArea->rfind("M14 124", 0), 0u);
    EXPECT_NE(g->centerArea->find("L306 124Z"), std::string::npos);
    const std::string svg = buildDistributionChartSvg(*g, reportChartStyle(LOCALE_EN_US));
    EXPECT_EQ(svg.find("LSL"), std::string::npos);
    EXPECT_EQ(svg.find("Cpk"), std::string::npos);
}

TEST(DistributionChart, OnlyUpperLimit) {
    const Specification spec = limits(LimitValue::na(), 6.5);
    const ChainAnalysis a = analyzeChain(spec, {linearRow(1, 10.0, 0.1), linearRow(2, 4.0, 0.05, -1)});
    const auto g = computeDistributionChart(a, spec.lowerLimit, spec.upperLimit);
    ASSERT_TRUE(g && g->capabilityMarkers);
    const CapabilityMarkers& m = *g->capabilityMarkers;
    EXPECT_EQ(g->area.rfind("M14 124", 0), 0u);  // the domain starts at μ − 4σ
    EXPECT_EQ(m.limitingSide, LimitingSide::Upper);
    EXPECT_FALSE(m.targetLowerX);
    ASSERT_TRUE(m.targetUpperX);
    const std::string svg = *renderDistributionChartSvg(a, spec.lowerLimit, spec.upperLimit);
    // Cpk stands under the upper target line, the target Cpk under the −3σ line, moved just far
    // enough right to stand wholly inside the canvas.
    EXPECT_NE(svg.find("<text x=\"" + svgNum(*m.targetUpperX) + "\" y=\"146\""), std::string::npos);
    const double targetHalf = estimateTextWidth("Target Cpk 1.50", 7, false) / 2;
    ASSERT_GT(targetHalf, m.minus3SigmaX);
    EXPECT_NE(svg.find("<text x=\"" + svgNum(targetHalf) + "\" y=\"146\""), std::string::npos);
    EXPECT_EQ(svg.find("LSL"), std::string::npos);
}

TEST(DistributionChart, TargetCpkOneSplitsAtTheLimitsAndDrawsNoTargetLine) {
    const Specification spec = limits(-1.0, 1.0, 1.0);
    const ChainAnalysis a = analyzeChain(spec, {linearRow(1, 0.2, 1.5)});
    const auto g = computeDistributionChart(a, spec.lowerLimit, spec.upperLimit);
    ASSERT_TRUE(g && g->capabilityMarkers);
    EXPECT_NEAR(*g->capabilityMarkers->targetLowerX, *g->lowerX, 1e-9);
    EXPECT_NEAR(*g->capabilityMarkers->targetUpperX, *g->upperX, 1e-9);
    ASSERT_TRUE(g->leftArea && g->rightArea);
    EXPECT_NE(g->rightArea->find("M" + svgNum(*g->upperX) + " 124"), std::string::npos);
    const std::string svg = buildDistributionChartSvg(*g, reportChartStyle(LOCALE_EN_US));
    EXPECT_EQ(svg.find("stroke=\"#d97706\""), std::string::npos);
    EXPECT_NE(svg.find("fill=\"#d97706\">Target Cpk 1.00<"), std::string::npos);
}

TEST(DistributionChart, MeanBeyondUpperLimitPutsThePeakInTheRedZone) {
    const Specification spec = limits(9.0, 11.0);
    const ChainAnalysis a = analyzeChain(spec, {linearRow(1, 12.0, 0.3)});
    const auto g = computeDistributionChart(a, spec.lowerLimit, spec.upperLimit);
    ASSERT_TRUE(g && g->rightArea);
    EXPECT_LT(*g->capabilityMarkers->targetUpperX, g->meanX);  // K_U lies left of μ
    EXPECT_NEAR(highestPoint(*g->rightArea), 16, 1.0);         // the sample nearest the peak
    EXPECT_EQ(g->capabilityMarkers->limitingSide, LimitingSide::Upper);
}

TEST(DistributionChart, EqualCapabilityGoesToTheLowerSide) {
    const auto g = computeDistributionChart(stats(0, 0.2, 1.6667), -1.0, 1.0);
    ASSERT_TRUE(g && g->capabilityMarkers);
    EXPECT_EQ(g->capabilityMarkers->limitingSide, LimitingSide::Lower);
}

TEST(DistributionChart, LabelNumbers) {
    const auto g = computeDistributionChart(stats(1.25, 0.1, 1.3333), 2.0, 3.5);
    ASSERT_TRUE(g);
    const std::string en = buildDistributionChartSvg(*g, reportChartStyle(LOCALE_EN_US));
    EXPECT_NE(en.find(">LSL 2<"), std::string::npos);
    EXPECT_NE(en.find(">USL 3.500<"), std::string::npos);
    EXPECT_NE(en.find(">μ 1.250<"), std::string::npos);
    EXPECT_NE(en.find(">Cpk 1.33<"), std::string::npos);
    EXPECT_NE(en.find("aria-label=\"Tolerance distribution comparison chart\""), std::string::npos);
    const std::string zh = buildDistributionChartSvg(*g, reportChartStyle(LOCALE_ZH_CN));
    EXPECT_NE(zh.find(">目标 Cpk 1.50<"), std::string::npos);
    EXPECT_NE(zh.find("aria-label=\"公差分布对比图\""), std::string::npos);
}

TEST(DistributionChartSvg, ScreenStyleCarriesThemeColoursAndEscapedTexts) {
    const auto g = computeDistributionChart(stats(0, 0.2, 1.5), -1.0, 1.0);
    ASSERT_TRUE(g);
    DistributionChartStyle style;
    style.fixedSize = false;
    style.ariaLabel = "a<b";
    style.fontFamily = "Geist, sans-serif";
    style.curveStroke = {"#0a0a0a", 0.7};
    style.targetCpkLabel = [](const std::string& v) { return "T&" + v; };
    const std::string svg = buildDistributionChartSvg(*g, style);
    EXPECT_EQ(svg.find("width=\"320\""), std::string::npos);
    EXPECT_NE(svg.find("aria-label=\"a&lt;b\""), std::string::npos);
    EXPECT_NE(svg.find("stroke=\"#0a0a0a\" stroke-opacity=\"0.7\" stroke-width=\"1.2\""), std::string::npos);
    EXPECT_NE(svg.find(">T&amp;1.50<"), std::string::npos);
}

TEST(DistributionChartHistogram, AreaMatchesTheCurveAndItLiesBehindIt) {
    // The exact bin masses of the chart's own normal: bars as tall as the curve, the same area.
    const ChainAnalysis a = stats(0, 0.2, 1.6667);
    const SimulatedHistogram h = normalHistogram(0, 0.2, -1.2, 0.01, 240);
    const auto g = computeDistributionChart(a, -1.0, 1.0, &h);
    ASSERT_TRUE(g && g->histogramArea);
    EXPECT_NEAR(highestPoint(*g->histogramArea), 16, 0.3);
    EXPECT_NEAR(pathArea(*g->histogramArea), pathArea(g->area), 0.01 * pathArea(g->area));
    // Nothing outside the plot: bins beyond the axis [−1.1, 1.1] are cut off.
    for (const auto& [x, y] : pathPoints(*g->histogramArea)) {
        EXPECT_GE(x, 14 - 1e-9);
        EXPECT_LE(x, 306 + 1e-9);
        EXPECT_LE(y, 124 + 1e-9);
    }
    // Over the zones, under the curve and every line and text.
    const std::string svg = buildDistributionChartSvg(*g, reportChartStyle(LOCALE_EN_US));
    const std::size_t bars = svg.find("<path d=\"" + *g->histogramArea);
    ASSERT_NE(bars, std::string::npos);
    EXPECT_LT(svg.find("<path d=\"" + *g->centerArea), bars);
    EXPECT_GT(svg.find("<path d=\"" + g->area), bars);
    EXPECT_NE(svg.find("fill=\"#6366f1\" fill-opacity=\"0.3\""), std::string::npos);
}

TEST(DistributionChartHistogram, TallerBarsShrinkTheCurveWithThem) {
    // Half the chart's σ: the bars' peak is twice the curve's; both stay in the plot, areas equal.
    const ChainAnalysis a = stats(0, 0.2, 1.6667);
    const SimulatedHistogram h = normalHistogram(0, 0.1, -0.6, 0.005, 240);
    const auto g = computeDistributionChart(a, -1.0, 1.0, &h);
    ASSERT_TRUE(g && g->histogramArea);
    EXPECT_NEAR(highestPoint(*g->histogramArea), 16, 0.5);
    EXPECT_NEAR(highestPoint(g->area), 124 - 54, 0.5);
    EXPECT_NEAR(pathArea(*g->histogramArea), pathArea(g->area), 0.01 * pathArea(g->area));
}

TEST(DistributionChartHistogram, SimulatedTailsBeyondTheAxisWidenIt) {
    // The curve's axis is [−1.1, 1.1]. Simulated results N(0.6, 0.6) have their 0.135 % and
    // 99.865 % points at −1.2 and 2.4: the axis grows to hold them, and not to a far outlier at 3.
    const ChainAnalysis a = stats(0, 0.2, 1.6667);
    SimulatedHistogram h = normalHistogram(0.6, 0.6, -3, 0.01, 600);
    h.counts.back() += 1;
    const auto g = computeDistributionChart(a, -1.0, 1.0, &h);
    ASSERT_TRUE(g && g->histogramArea && g->lowerX && g->upperX);
    const auto at = [](double x) { return 14 + (x + 1.2) / 3.6 * 292; };
    EXPECT_NEAR(*g->lowerX, at(-1), 1.5);
    EXPECT_NEAR(*g->upperX, at(1), 1.5);
    EXPECT_NEAR(g->meanX, at(0), 1.5);
    // Without the histogram the axis stays the curve's.
    EXPECT_NEAR(*computeDistributionChart(a, -1.0, 1.0)->lowerX, 14 + 0.1 / 2.2 * 292, 1e-9);
}

TEST(DistributionChartHistogram, EmptyOrMalformedDrawsNothing) {
    const ChainAnalysis a = stats(0, 0.2, 1.6667);
    const auto plain = computeDistributionChart(a, -1.0, 1.0);
    ASSERT_TRUE(plain);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<const char*, SimulatedHistogram>> cases = {
        {"no bins", {0, 0.01, {}}},
        {"no samples", {0, 0.01, {0, 0, 0}}},
        {"zero width", {0, 0, {5, 5}}},
        {"negative width", {0, -0.1, {5, 5}}},
        {"NaN width", {0, nan, {5}}},
        {"infinite start", {-inf, 0.1, {5}}},
        {"huge width", {0, 1e308, {1, 1, 1}}},
    };
    for (const auto& [name, h] : cases) {
        SCOPED_TRACE(name);
        const auto g = computeDistributionChart(a, -1.0, 1.0, &h);
        ASSERT_TRUE(g);
        EXPECT_FALSE(g->histogramArea);
        EXPECT_EQ(g->area, plain->area);
        EXPECT_EQ(buildDistributionChartSvg(*g, reportChartStyle(LOCALE_EN_US)),
                  buildDistributionChartSvg(*plain, reportChartStyle(LOCALE_EN_US)));
    }
    // A histogram cannot make a chart of a result without spread.
    const SimulatedHistogram h = normalHistogram(0, 0.2, -1, 0.1, 20);
    EXPECT_FALSE(computeDistributionChart(stats(0, 0, NumberOrNA::na()), -1.0, 1.0, &h));
}

TEST(DistributionChartHistogram, SimulatedNormalChainSitsOnItsCurve) {
    const Specification spec = limits(5.8, 6.2);
    const std::vector<ChainRow> rows = {linearRow(1, 10.0, 0.1), linearRow(2, 4.0, 0.05, -1)};
    SimulationOptions o;
    o.samples = 200'000;
    const SimulationResult r = simulateChain(spec, rows, o);
    ASSERT_EQ(r.status, SimulationResult::Status::Done);
    const std::optional<std::string> svg = renderDistributionChartSvg(
        analyzeChain(spec, rows), spec.lowerLimit, spec.upperLimit, LOCALE_EN_US, &r.histogram);
    ASSERT_TRUE(svg);
    const auto g =
        computeDistributionChart(analyzeChain(spec, rows), spec.lowerLimit, spec.upperLimit, &r.histogram);
    ASSERT_TRUE(g && g->histogramArea);
    EXPECT_NE(svg->find(*g->histogramArea), std::string::npos);
    // Normal rows: the simulated density is the curve's, up to sampling noise and binning.
    EXPECT_NEAR(pathArea(*g->histogramArea), pathArea(g->area), 0.02 * pathArea(g->area));
    EXPECT_NEAR(highestPoint(*g->histogramArea), highestPoint(g->area), 3);
}

}  // namespace
}  // namespace zelkora
