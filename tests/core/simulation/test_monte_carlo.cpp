// The seeded simulation: agreement with the exact rate for every kind, reproducibility, outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/simulation/exact_rate.hpp"
#include "core/simulation/monte_carlo.hpp"
#include "simulation_fixtures.hpp"

namespace zelkora {
namespace {

using testing::limits;
using testing::linearPart;

ChainRow fit(std::string id, ShaftHoleAlign align, DistributionKind holeKind, DistributionKind shaftKind) {
    ChainRow r;
    r.id = std::move(id);
    r.itemType = ItemType::ShaftHole;
    r.holeNominal = 10.02;
    r.holeTolerance = 0.02;
    r.shaftNominal = 10;
    r.shaftTolerance = 0.015;
    r.shaftHoleAlign = align;
    r.holeDistribution.kind = holeKind;
    r.shaftDistribution.kind = shaftKind;
    return r;
}

SimulationResult run(const Specification& s, const std::vector<ChainRow>& rows, std::uint64_t samples,
                     unsigned threads = 1, std::uint64_t seed = 5) {
    SimulationOptions o;
    o.samples = samples;
    o.seed = seed;
    o.threads = threads;
    return simulateChain(s, rows, o);
}

// Chains of every kind, with limits where a million samples see a few thousand rejects; the
// simulated share lies within 4.5 binomial standard deviations of the exact one.
TEST(MonteCarlo, AgreesWithTheExactRateForEveryKind) {
    using K = DistributionKind;
    struct Case {
        const char* name;
        std::vector<ChainRow> rows;
        Specification spec;
    } cases[] = {
        {"normal",
         {linearPart("a", 5, 0.1), linearPart("b", 2, 0.1, {.shift = 0.5, .direction = -1})},
         limits(2.94, 3.1)},
        {"uniform",
         {linearPart("a", 1, 0.1, {.kind = K::Uniform}), linearPart("b", 1, 0.1, {.kind = K::Uniform}),
          linearPart("c", 1, 0.1, {.kind = K::Uniform}), linearPart("d", 1, 0.1, {.kind = K::Uniform})},
         limits(3.8, 4.23)},
        {"triangular",
         {linearPart("a", 1, 0.1, {.kind = K::Triangular, .shift = 0.6}),
          linearPart("b", 2, 0.2, {.kind = K::Triangular, .shift = -0.3})},
         limits(2.78, 3.2)},
        {"truncated",
         {linearPart("a", 1, 0.1, {.kind = K::TruncatedNormal, .shift = 0.8}), linearPart("b", 2, 0.05)},
         limits(2.95, 3.12)},
        {"fit left",
         {fit("f", ShaftHoleAlign::Left, K::Uniform, K::Triangular), linearPart("n", 1, 0.01)},
         limits(1.0, 1.028)},
        {"fit centre",
         {fit("f", ShaftHoleAlign::Center, K::Normal, K::TruncatedNormal), linearPart("n", 1, 0.006)},
         limits(0.985, 1.015)},
    };
    for (const Case& c : cases) {
        const ExactRate exact = exactRate(c.spec, c.rows);
        ASSERT_TRUE(exact.available) << c.name;
        const SimulationResult r = run(c.spec, c.rows, 1000000);
        ASSERT_EQ(r.status, SimulationResult::Status::Done);
        for (auto [sim, p] : {std::pair{r.below, exact.below}, std::pair{r.above, exact.above}}) {
            EXPECT_GT(p, 2e-4) << c.name;  // the case must be able to tell
            EXPECT_NEAR(sim.ppm * 1e-6, p, 4.5 * std::sqrt(p * (1 - p) / 1e6)) << c.name;
        }
    }
}

TEST(MonteCarlo, GivesTheSameBitsForAnyNumberOfThreads) {
    auto values = std::make_shared<std::vector<double>>();
    for (int i = 0; i < 50; ++i) values->push_back(2 + 0.003 * ((i * 37) % 17) - 0.02);
    std::vector<ChainRow> rows = {
        linearPart("a", 5, 0.1),
        linearPart("b", 2, 0.1, {.kind = DistributionKind::Measured, .direction = -1}),
        fit("f", ShaftHoleAlign::Center, DistributionKind::Triangular, DistributionKind::TruncatedNormal)};
    rows[1].distribution.measurements = values;
    const Specification s = limits(2.95, 3.05);
    const SimulationResult one = run(s, rows, 300001, 1);
    const SimulationResult two = run(s, rows, 300001, 2);
    const SimulationResult three = run(s, rows, 300001, 3);
    for (const SimulationResult* r : {&two, &three}) {
        EXPECT_EQ(std::memcmp(&one.mean, &r->mean, sizeof(double)), 0);
        EXPECT_EQ(std::memcmp(&one.stdDeviation, &r->stdDeviation, sizeof(double)), 0);
        EXPECT_EQ(one.p00135, r->p00135);
        EXPECT_EQ(one.p99865, r->p99865);
        EXPECT_EQ(one.total.count, r->total.count);
        EXPECT_EQ(one.histogram.counts, r->histogram.counts);
        EXPECT_EQ(one.rowVariance, r->rowVariance);
        EXPECT_EQ(one.interference[0].second.count, r->interference[0].second.count);
    }
    // Another seed gives other draws.
    EXPECT_NE(run(s, rows, 300001, 1, 6).mean, one.mean);
}

TEST(MonteCarlo, ReportsMomentsPercentilesHistogramAndShares) {
    // A normal N(3, 0.1²) from two rows of equal variance, and a centred fit that often interferes.
    std::vector<ChainRow> rows = {linearPart("a", 5, 0.3 / std::sqrt(2.0)),
                                  linearPart("b", 2, 0.3 / std::sqrt(2.0), {.direction = -1})};
    const SimulationResult r = run(limits(2.8, 3.3), rows, 2000000, 2);
    EXPECT_NEAR(r.mean, 3, 3e-4);
    EXPECT_NEAR(r.stdDeviation, 0.1, 3e-4);
    EXPECT_NEAR(r.pp.number(), 0.5 / 0.6, 0.005);
    EXPECT_NEAR(r.ppk.number(), 0.2 / 0.3, 0.005);
    EXPECT_NEAR(r.p50, 3, 5e-4);
    EXPECT_NEAR(r.p00135, 2.7, 3e-3);
    EXPECT_NEAR(r.p99865, 3.3, 3e-3);
    EXPECT_GE(r.histogram.counts.size(), SIMULATION_MIN_BINS);
    std::uint64_t total = 0;
    for (auto c : r.histogram.counts) total += c;
    EXPECT_EQ(total, 2000000u);
    EXPECT_LE(r.histogram.lo, 2.8);  // the shown range reaches both limits
    EXPECT_GE(r.histogram.lo + r.histogram.width * r.histogram.counts.size(), 3.3);
    EXPECT_NEAR(r.rowShare[0], 0.5, 1e-12);

    ChainRow f = fit("f", ShaftHoleAlign::Center, DistributionKind::Uniform, DistributionKind::Uniform);
    f.shaftNominal = 10.01;  // hole 10.00–10.04, shaft 9.995–10.025: P(H < S) by the areas
    const SimulationResult fr = run(limits(-1, 1), {f}, 1000000);
    double expected = 0;
    for (int i = 0; i < 30000; ++i) {  // s uniform on [9.995, 10.025], P(H < s) = (s − 10)/0.04
        const double sz = 9.995 + (i + 0.5) * 0.03 / 30000;
        expected += std::clamp((sz - 10.0) / 0.04, 0.0, 1.0) / 30000;
    }
    ASSERT_EQ(fr.interference.size(), 1u);
    EXPECT_NEAR(fr.interference[0].second.ppm * 1e-6, expected, 0.002);
}

TEST(MonteCarlo, WilsonIntervalsAndTheRuleOfThree) {
    const PpmEstimate none = ppmEstimate(0, 1000000);
    EXPECT_EQ(none.ppm, 0);
    EXPECT_EQ(none.lowPpm, 0);
    EXPECT_DOUBLE_EQ(none.highPpm, 3);
    // 10 in 1000: the Wilson interval is [0.0054408, 0.0183095] (two-sided 95 %, worked by hand).
    const PpmEstimate some = ppmEstimate(10, 1000);
    EXPECT_NEAR(some.lowPpm, 5440.8, 0.2);
    EXPECT_NEAR(some.highPpm, 18309.5, 0.2);
}

TEST(MonteCarlo, CancelsAndRefusesAnUnboundedNormal) {
    std::atomic<bool> cancel{true};
    SimulationOptions o;
    o.samples = 10000000;
    o.cancel = &cancel;
    EXPECT_EQ(
        simulateChain(limits(0, 1), {linearPart("a", 1, 0.1, {.kind = DistributionKind::Uniform})}, o).status,
        SimulationResult::Status::Cancelled);
    ChainRow zeroCp = linearPart("a", 1, 0.1);
    zeroCp.cp = 0;
    EXPECT_EQ(run(limits(0, 1), {zeroCp}, 1000).status, SimulationResult::Status::NotDrawable);
}

}  // namespace
}  // namespace zelkora
