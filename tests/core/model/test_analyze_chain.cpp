#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/model/analyze_chain.hpp"

namespace zelkora {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Figures are compared to 1e-12 relative: the formulas are followed literally, so any larger
// difference means a changed order of operations or a wrong constant.
void expectClose(double actual, double expected) {
    EXPECT_NEAR(actual, expected, std::fabs(expected) * 1e-12 + 1e-300) << "expected " << expected;
}

ChainRow linear(std::string id, OptNum nominal, OptNum tolerance, double direction = 1, OptNum cp = 1.0) {
    ChainRow r;
    r.id = std::move(id);
    r.nominalDim = nominal;
    r.dimTolerance = tolerance;
    r.direction = direction;
    r.cp = cp;
    return r;
}

ChainRow fit(std::string id, OptNum hole, OptNum holeTol, OptNum shaft, OptNum shaftTol,
             std::optional<ShaftHoleAlign> align) {
    ChainRow r;
    r.id = std::move(id);
    r.itemType = ItemType::ShaftHole;
    r.holeNominal = hole;
    r.holeTolerance = holeTol;
    r.shaftNominal = shaft;
    r.shaftTolerance = shaftTol;
    r.shaftHoleAlign = align;
    r.shaftHoleOrder = ShaftHoleOrder::HoleFirst;
    return r;
}

ChainContent seedChain() {
    ChainContent c;
    c.chainRows = {linear("a", 8.0, 0.2, 1), linear("b", 8.3, 0.05, -1),
                   fit("d", 3.4, 0.05, 3.0, 0.05, ShaftHoleAlign::Center)};
    return c;
}

TEST(AnalyzeChain, SeedChainFigures) {
    const ChainAnalysis a = analyzeChain(seedChain());
    expectClose(a.nominalGap, -0.30000000000000071);  // 8 - 8.3 in double precision
    EXPECT_EQ(a.mean, a.nominalGap);
    expectClose(a.worstCaseTolerance, 0.3);
    expectClose(a.rssTolerance, 0.13443547159605138);
    EXPECT_EQ(a.sigmaTotal, a.rssTolerance);

    ASSERT_EQ(a.rowMetrics.size(), 3u);
    const double variances[] = {0.0044444444444444444, 0.00027777777777777778, 0.013350673801030515};
    const double effects[] = {0.24591766802211362, 0.015369854251382101, 0.73871247772650417};
    const char* ids[] = {"a", "b", "d"};
    for (int i = 0; i < 3; ++i) {
        expectClose(a.rowMetrics[i].variance, variances[i]);
        expectClose(a.rowMetrics[i].stdDeviation, std::sqrt(variances[i]));
        expectClose(a.rowMetrics[i].effectOnTotal, effects[i]);
    }

    expectClose(a.cp.number(), 2.4795043255765541);
    expectClose(a.cpk.number(), 1.7356530279035860);
    EXPECT_EQ(a.targetCpk, 1.5);
    EXPECT_EQ(a.analysisOutcome, AnalysisOutcome::OK);
    EXPECT_TRUE(a.gasketCompressionMinPct.isNA());
    EXPECT_TRUE(a.gasketCompressionMidPct.isNA());
    EXPECT_TRUE(a.gasketCompressionMaxPct.isNA());
}

TEST(AnalyzeChain, SeedChainAgainstOtherSpecifications) {
    ChainContent c = seedChain();
    c.specification.targetCpk = 2.0;
    EXPECT_EQ(analyzeChain(c).analysisOutcome, AnalysisOutcome::NotOK);

    c = seedChain();
    c.specification.lowerLimit = NumberOrNA::na();
    ChainAnalysis a = analyzeChain(c);
    EXPECT_TRUE(a.cp.isNA());
    expectClose(a.cpk.number(), 3.2233556232495220);
    EXPECT_EQ(a.analysisOutcome, AnalysisOutcome::OK);

    c.specification.upperLimit = NumberOrNA::na();
    a = analyzeChain(c);
    EXPECT_TRUE(a.cp.isNA());
    EXPECT_TRUE(a.cpk.isNA());
    EXPECT_EQ(a.analysisOutcome, AnalysisOutcome::NA);
}

TEST(AnalyzeChain, EmptyChain) {
    const ChainAnalysis a = analyzeChain(ChainContent{});
    EXPECT_EQ(a.nominalGap, 0);
    EXPECT_EQ(a.worstCaseTolerance, 0);
    EXPECT_EQ(a.rssTolerance, 0);
    EXPECT_TRUE(a.rowMetrics.empty());
    EXPECT_TRUE(a.cp.isNA());
    EXPECT_TRUE(a.cpk.isNA());
    EXPECT_EQ(a.analysisOutcome, AnalysisOutcome::OK);  // the fallback: 0 lies within -1..1
}

struct RowCase {
    const char* name;
    ChainRow row;
    double nominal;
    double worstCase;
    double variance;
};

TEST(RowFunctions, ContributionsOfOneRow) {
    const double sigmaMember = 0.025 / 3;
    const RowCase cases[] = {
        {"nominal without tolerance", linear("r", 5.0, std::nullopt), 5, 0, 0},
        {"tolerance without nominal", linear("r", std::nullopt, 0.1), 0, 0, 0},
        {"direction -1", linear("r", 8.3, 0.05, -1), -8.3, 0.05, (0.05 / 3) * (0.05 / 3)},
        {"Cp 2", linear("r", 8.3, 0.05, -1, 2.0), -8.3, 0.05, (0.05 / 6) * (0.05 / 6)},
        {"null Cp counts as 1", linear("r", 1.0, 0.3, 1, std::nullopt), 1, 0.3, 0.01},
        {"negative tolerance", linear("r", 1.0, -0.2), 1, 0.2, (0.2 / 3) * (0.2 / 3)},
        {"direction 0 counts as +1", linear("r", 2.0, std::nullopt, 0), 2, 0, 0},
        {"Cp 0, tolerance 0", linear("r", 2.0, 0.0, 1, 0.0), 2, 0, 0},
        {"Cp 0 with a tolerance", linear("r", 2.0, 0.2, 1, 0.0), 2, 0.2, kInf},
        {"fit left", fit("r", 10.0, 0.05, 9.8, 0.05, ShaftHoleAlign::Left), 0.5 * (10 - 9.8), 0.05,
         2 * (0.025 / 3) * (0.025 / 3)},
        {"fit right", fit("r", 10.0, 0.05, 9.8, 0.05, ShaftHoleAlign::Right), 0.5 * (9.8 - 10), 0.05,
         2 * (0.025 / 3) * (0.025 / 3)},
        {"fit without alignment is right", fit("r", 10.0, 0.05, 9.8, 0.05, std::nullopt), 0.5 * (9.8 - 10),
         0.05, 2 * (0.025 / 3) * (0.025 / 3)},
        {"seed fit centred", fit("r", 3.4, 0.05, 3.0, 0.05, ShaftHoleAlign::Center), 0, 0.05,
         sigmaMember * sigmaMember * 2 + ((3.4 - 3.0) / 3.48) * ((3.4 - 3.0) / 3.48)},
        {"seed fit left", fit("r", 3.4, 0.05, 3.0, 0.05, ShaftHoleAlign::Left), 0.5 * (3.4 - 3.0), 0.05,
         0.00013888888888888889},
        {"centred interference fit", fit("r", 3.0, std::nullopt, 3.2, std::nullopt, ShaftHoleAlign::Center),
         0, 0, 0},
        {"left interference fit", fit("r", 3.0, 0.1, 3.2, std::nullopt, ShaftHoleAlign::Left),
         0.5 * (3.0 - 3.2), 0.05, (0.05 / 3) * (0.05 / 3)},
        {"hole nominal only", fit("r", 3.0, 0.1, std::nullopt, 0.1, ShaftHoleAlign::Left), 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectClose(nominalContribution(c.row), c.nominal);
        expectClose(rowWorstCase(c.row), c.worstCase);
        if (std::isinf(c.variance))
            EXPECT_EQ(rowVariance(c.row), kInf);
        else
            expectClose(rowVariance(c.row), c.variance);
    }
}

TEST(RowFunctions, FitClearanceUsesTheDivisorSixTimesPointFiveEight) {
    const ChainRow seed = fit("r", 3.4, 0.05, 3.0, 0.05, ShaftHoleAlign::Center);
    EXPECT_EQ(fitClearance(seed), 3.4 - 3.0);
    expectClose(fitSigma(seed), 0.11494252873563217);  // 0.4 / 3.48, not 0.4 / sqrt(12)
    EXPECT_EQ(fitSigma(fit("r", 3.4, 0.05, 3.0, 0.05, ShaftHoleAlign::Left)), 0);
    EXPECT_EQ(fitClearance(fit("r", 3.0, 0.05, 3.2, 0.05, ShaftHoleAlign::Center)), 0);
    EXPECT_EQ(fitClearance(fit("r", 3.0, 0.05, std::nullopt, 0.05, ShaftHoleAlign::Center)), 0);
}

TEST(RowFunctions, CountedRows) {
    EXPECT_TRUE(isCountedRow(linear("r", 0.0, std::nullopt)));
    EXPECT_FALSE(isCountedRow(linear("r", std::nullopt, 0.5)));
    EXPECT_TRUE(isCountedRow(fit("r", 3.0, std::nullopt, 2.9, std::nullopt, ShaftHoleAlign::Center)));
    EXPECT_FALSE(isCountedRow(fit("r", 3.0, 0.1, std::nullopt, 0.1, ShaftHoleAlign::Center)));
    // A hole/shaft row ignores the linear fields and the other way round.
    ChainRow r = fit("r", std::nullopt, 0.1, 2.0, 0.1, ShaftHoleAlign::Left);
    r.nominalDim = 5.0;
    r.dimTolerance = 1.0;
    EXPECT_FALSE(isCountedRow(r));
    EXPECT_EQ(rowWorstCase(r), 0);
}

TEST(AnalyzeChain, FitDirectionAndOrderChangeNothing) {
    ChainContent c = seedChain();
    const ChainAnalysis base = analyzeChain(c);
    c.chainRows.edit(2).direction = -1;
    c.chainRows.edit(2).shaftHoleOrder = ShaftHoleOrder::ShaftFirst;
    const ChainAnalysis changed = analyzeChain(c);
    EXPECT_EQ(changed.nominalGap, base.nominalGap);
    EXPECT_EQ(changed.worstCaseTolerance, base.worstCaseTolerance);
    EXPECT_EQ(changed.rssTolerance, base.rssTolerance);
    EXPECT_EQ(changed.rowMetrics, base.rowMetrics);
    EXPECT_EQ(changed.cpk, base.cpk);
}

TEST(AnalyzeChain, UncountedRowsKeepAnEntryOfZeros) {
    ChainContent c;
    c.chainRows = {linear("x", std::nullopt, 0.1),
                   fit("y", 3.0, 0.1, std::nullopt, 0.1, ShaftHoleAlign::Left), linear("z", 1.0, 0.1)};
    const ChainAnalysis a = analyzeChain(c);
    ASSERT_EQ(a.rowMetrics.size(), 3u);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(a.rowMetrics[i], (RowMetrics{0, 0, 0}));
    EXPECT_EQ(a.rowMetrics[2].effectOnTotal, 1);
    EXPECT_EQ(a.nominalGap, 1);
}

TEST(AnalyzeChain, MetricsForGivesTheLaterOfRepeatedIds) {
    ChainContent c;
    c.chainRows = {linear("same", 1.0, 0.3), linear("other", 1.0, 0.6), linear("same", 1.0, 0.9)};
    const ChainAnalysis a = analyzeChain(c);
    ASSERT_NE(a.metricsFor(c.chainRows, "same"), nullptr);
    EXPECT_EQ(a.metricsFor(c.chainRows, "same"), &a.rowMetrics[2]);
    EXPECT_EQ(a.metricsFor(c.chainRows, "other"), &a.rowMetrics[1]);
    EXPECT_EQ(a.metricsFor(c.chainRows, "missing"), nullptr);
}

TEST(AnalyzeChain, UnboundedVarianceTakesTheWholeShare) {
    // A Cp of 0 makes sigma infinite; shares stay within 0..1 instead of becoming inf/inf.
    ChainContent c;
    c.chainRows = {linear("a", 1.0, 0.2, 1, 0.0), linear("b", 1.0, 0.1), linear("c", 1.0, 0.3, 1, 0.0)};
    const ChainAnalysis a = analyzeChain(c);
    EXPECT_EQ(a.rssTolerance, kInf);
    EXPECT_EQ(a.rowMetrics[0].effectOnTotal, 0.5);
    EXPECT_EQ(a.rowMetrics[1].effectOnTotal, 0);
    EXPECT_EQ(a.rowMetrics[2].effectOnTotal, 0.5);
    EXPECT_TRUE(a.cp.isNA());
    EXPECT_TRUE(a.cpk.isNA());
    EXPECT_EQ(a.analysisOutcome, AnalysisOutcome::NotOK);
}

TEST(AnalyzeChain, GasketFiguresFollowTheMode) {
    ChainContent c;
    c.chainRows = {linear("a", 3.0, 0.3)};
    c.specification.objectiveType = ObjectiveType::GasketCompression;
    c.specification.gasketNominalGap = 5.0;
    c.specification.stackUpVariation = 0.5;  // carried only
    ChainAnalysis a = analyzeChain(c);
    expectClose(a.gasketCompressionMinPct.number(), 34.000000000000014);
    expectClose(a.gasketCompressionMidPct.number(), 40);
    expectClose(a.gasketCompressionMaxPct.number(), 46);

    c.specification.objectiveType = ObjectiveType::Limits;
    a = analyzeChain(c);
    EXPECT_TRUE(a.gasketCompressionMinPct.isNA());
    EXPECT_TRUE(a.gasketCompressionMidPct.isNA());
    EXPECT_TRUE(a.gasketCompressionMaxPct.isNA());
}

TEST(AnalyzeChain, TheThreeOverloadsAgree) {
    const ChainContent content = seedChain();
    ToleranceChain chain;
    chain.specification = content.specification;
    chain.chainRows = content.chainRows;
    const ChainAnalysis a = analyzeChain(content);
    const ChainAnalysis b = analyzeChain(chain);
    EXPECT_EQ(a.rowMetrics, b.rowMetrics);
    EXPECT_EQ(a.cpk, b.cpk);
}

TEST(AnalyzeChain, IntoAKeptAnalysisGivesTheSameResult) {
    // Reuse from a longer chain with other ids and from a shorter one: nothing stale may survive.
    ChainContent longer;
    for (int i = 0; i < 5; ++i)
        longer.chainRows.push_back(
            linear("old-row-with-a-long-identifier-" + std::to_string(i), 1.0, 0.5, 1, 0.0));
    longer.specification.objectiveType = ObjectiveType::GasketCompression;
    longer.specification.gasketNominalGap = 5.0;
    ChainContent shorter;
    shorter.chainRows = {linear("x", 2.0, 0.1)};

    const ChainContent seed = seedChain();
    const ChainAnalysis expected = analyzeChain(seed);
    for (const ChainContent* before : {&longer, &shorter}) {
        ChainAnalysis kept = analyzeChain(*before);
        analyzeChainInto(seed.specification, seed.chainRows, kept);
        EXPECT_EQ(kept.rowMetrics, expected.rowMetrics);
        EXPECT_EQ(kept.nominalGap, expected.nominalGap);
        EXPECT_EQ(kept.worstCaseTolerance, expected.worstCaseTolerance);
        EXPECT_EQ(kept.rssTolerance, expected.rssTolerance);
        EXPECT_EQ(kept.sigmaTotal, expected.sigmaTotal);
        EXPECT_EQ(kept.cp, expected.cp);
        EXPECT_EQ(kept.cpk, expected.cpk);
        EXPECT_EQ(kept.targetCpk, expected.targetCpk);
        EXPECT_EQ(kept.analysisOutcome, expected.analysisOutcome);
        EXPECT_TRUE(kept.gasketCompressionMidPct.isNA());
    }
}

}  // namespace
}  // namespace zelkora
