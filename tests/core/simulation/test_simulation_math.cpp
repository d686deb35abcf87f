// The random source, each kind's moments, and the exact rate against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

#include "core/model/capability.hpp"
#include "core/simulation/exact_rate.hpp"
#include "core/simulation/part_law.hpp"
#include "core/simulation/random.hpp"
#include "simulation_fixtures.hpp"

namespace zelkora {
namespace {

using testing::limits;
using testing::linearPart;

double phi(double z) { return std::exp(-0.5 * z * z) / std::sqrt(2 * M_PI); }

TEST(SimulationRandom, PortableExpAndLogMatchTheLibraryClosely) {
    for (double x = -700; x < 700; x += 0.731) {
        EXPECT_NEAR(portableExp(x), std::exp(x), std::exp(x) * 2e-15) << x;
    }
    for (double x = 1e-300; x < 1e300; x *= 3.7) {
        EXPECT_NEAR(portableLog(x), std::log(x), std::fabs(std::log(x)) * 2e-15 + 1e-300) << x;
    }
}

TEST(SimulationRandom, NormalDrawsHaveTheNormalsMomentsAndTails) {
    Xoshiro256 rng(7);
    const int n = 4000000;
    double sum = 0, sumSq = 0;
    int beyond3 = 0, beyond4 = 0;
    for (int i = 0; i < n; ++i) {
        const double z = standardNormal(rng);
        sum += z;
        sumSq += z * z;
        beyond3 += std::fabs(z) > 3;
        beyond4 += z > 4;
    }
    EXPECT_NEAR(sum / n, 0, 4 / std::sqrt(n));
    EXPECT_NEAR(sumSq / n, 1, 4 * std::sqrt(2.0 / n));
    const auto expectCount = [&](int count, double p) {
        EXPECT_NEAR(count, n * p, 4 * std::sqrt(n * p)) << p;
    };
    expectCount(beyond3, std::erfc(3 / std::sqrt(2.0)));
    expectCount(beyond4, 0.5 * std::erfc(4 / std::sqrt(2.0)));
}

TEST(SimulationRandom, BelowIsUniformOverItsRange) {
    Xoshiro256 rng(3);
    std::vector<int> hits(10, 0);
    for (int i = 0; i < 100000; ++i) ++hits[rng.below(10)];
    for (int h : hits) EXPECT_NEAR(h, 10000, 400);
}

// Each kind's draws against its textbook mean and variance (written out here, not taken from the code).
TEST(SimulationKinds, DrawsHaveEachKindsMeanAndVariance) {
    auto values = std::make_shared<std::vector<double>>();
    for (int i = 0; i < 20; ++i) values->push_back(10 + 0.01 * (i % 7) - 0.002 * i);
    const double vm = std::accumulate(values->begin(), values->end(), 0.0) / values->size();
    double vv = 0;
    for (double v : *values) vv += (v - vm) * (v - vm);
    vv /= values->size();

    // Truncated normal on [9.9, 10.1], parent mean 10.05, σ = 0.1/3 / 0.5 (Cp 0.5).
    const double tm = 10.05, ts = 0.1 / 1.5, a = (9.9 - tm) / ts, b = (10.1 - tm) / ts;
    const double z = 0.5 * (std::erf(b / std::sqrt(2.0)) - std::erf(a / std::sqrt(2.0)));
    const double truncMean = tm + ts * (phi(a) - phi(b)) / z;
    const double truncVar =
        ts * ts * (1 + (a * phi(a) - b * phi(b)) / z - std::pow((phi(a) - phi(b)) / z, 2));

    struct Case {
        DistributionKind kind;
        double shift, cp, mean, variance;
    } cases[] = {
        {DistributionKind::Normal, 0.3, 1, 10.03, std::pow(0.1 / 3, 2)},
        {DistributionKind::Uniform, 0, 1, 10, 0.2 * 0.2 / 12},
        {DistributionKind::Triangular, -0.5, 1, (9.9 + 9.95 + 10.1) / 3,
         (9.9 * 9.9 + 10.1 * 10.1 + 9.95 * 9.95 - 9.9 * 10.1 - 9.9 * 9.95 - 10.1 * 9.95) / 18},
        {DistributionKind::TruncatedNormal, 0.5, 0.5, truncMean, truncVar},
        {DistributionKind::Measured, 0, 1, vm, vv},
    };
    for (const Case& c : cases) {
        PartDistribution d{c.kind, c.shift, values};
        const PartLaw law = partLaw(10, 0.1, c.cp, d);
        EXPECT_NEAR(lawMean(law), c.mean, 1e-9) << toText(c.kind);
        EXPECT_NEAR(lawVariance(law), c.variance, c.variance * 1e-6) << toText(c.kind);
        Xoshiro256 rng(11);
        const int n = 400000;
        double sum = 0, sumSq = 0;
        for (int i = 0; i < n; ++i) {
            const double x = drawFrom(law, rng) - c.mean;
            sum += x;
            sumSq += x * x;
            if (c.kind != DistributionKind::Normal) ASSERT_TRUE(x >= law.lo - c.mean && x <= law.hi - c.mean);
        }
        EXPECT_NEAR(sum / n, 0, 5 * std::sqrt(c.variance / n)) << toText(c.kind);
        EXPECT_NEAR(sumSq / n, c.variance, 0.01 * c.variance) << toText(c.kind);
        // Drawn a batch at a time, the same numbers in the same order.
        Xoshiro256 one(5), many(5);
        std::vector<double> batch(1000);
        drawMany(law, many, batch.data(), batch.size());
        for (double x : batch) ASSERT_EQ(drawFrom(law, one), x) << toText(c.kind);
    }
}

TEST(SimulationKinds, TooFewMeasurementsFallBackToNormal) {
    PartDistribution d{DistributionKind::Measured, 0, std::make_shared<std::vector<double>>(9, 1.0)};
    EXPECT_EQ(partLaw(10, 0.1, 1.0, d).kind, LawKind::Normal);
}

// P(S > s) for S the sum of four U(0, 1) (Irwin–Hall), from the short end of its range.
double irwinHall4Above(double s) {
    const double x = 4 - s;  // by symmetry P(S > s) = P(S < 4 − s)
    double p = 0;
    const double binom[] = {1, 4, 6, 4, 1};
    for (int k = 0; k <= 4 && k < x; ++k) p += (k % 2 ? -1 : 1) * binom[k] * std::pow(x - k, 4);
    return p / 24;
}

// P(N(0, σ²) + U(−a, a) > u) = σ/(2a) · [G((u − a)/σ) − G((u + a)/σ)], G(z) = φ(z) − z·Q(z).
double normalPlusUniformAbove(double sigma, double a, double u) {
    auto g = [](long double zz) {
        const long double q = 0.5L * std::erfc(zz / std::sqrt(2.0L));
        return std::exp(-0.5L * zz * zz) / std::sqrt(2 * 3.14159265358979323846L) - zz * q;
    };
    return static_cast<double>(sigma / (2 * a) * (g((u - a) / sigma) - g((u + a) / sigma)));
}

TEST(ExactRate, MatchesClosedFormsToOnePercentDownTo0001Ppm) {
    // Four uniform rows on ±1: the upper tail of 2·IH₄ − 4, from ~1 % down to ~1e-10.
    std::vector<ChainRow> uniforms;
    for (int i = 0; i < 4; ++i)
        uniforms.push_back(linearPart("u", 0, 1, {.kind = DistributionKind::Uniform}));
    for (double u : {2.0, 3.0, 3.6, 3.9, 3.95, 3.97}) {
        const ExactRate r = exactRate(limits(-10, u), uniforms);
        ASSERT_TRUE(r.available);
        const double expected = irwinHall4Above((u + 4) / 2);
        EXPECT_NEAR(r.above, expected, 0.01 * expected) << u;
        EXPECT_EQ(r.below, 0);
    }
    // A normal row (σ = 0.1) and a uniform one on ±0.3, both tails.
    const std::vector<ChainRow> mixed = {linearPart("a", 5, 0.3),
                                         linearPart("b", -2, 0.3, {.kind = DistributionKind::Uniform})};
    for (double d : {0.4, 0.6, 0.75, 0.85}) {
        const ExactRate r = exactRate(limits(3 - d, 3 + d), mixed);
        const double expected = normalPlusUniformAbove(0.1, 0.3, d);
        ASSERT_GT(expected, 1e-10);
        EXPECT_NEAR(r.above, expected, 0.01 * expected) << d;
        EXPECT_NEAR(r.below, expected, 0.01 * expected) << d;
    }
}

// A centred fit of two normal parts: P(V > w) = ∫ f_D(d)·(d/2 − w)/d dd over d > 2w, D = H − S,
// by Simpson's rule here.
TEST(ExactRate, OfACentredFitMatchesItsIntegral) {
    ChainRow f;
    f.itemType = ItemType::ShaftHole;
    f.holeNominal = 3.4;
    f.holeTolerance = 0.05;
    f.shaftNominal = 3;
    f.shaftTolerance = 0.05;
    f.shaftHoleAlign = ShaftHoleAlign::Center;
    const double mu = 0.4, sd = std::sqrt(2.0) * 0.05 / 3;
    for (double w : {0.15, 0.2, 0.22, 0.24}) {
        const int steps = 200000;
        const double a = 2 * w, b = mu + 14 * sd, step = (b - a) / steps;
        double expected = 0;
        for (int i = 0; i <= steps; ++i) {
            const double d = a + i * step;
            const double weight = (i == 0 || i == steps) ? 1 : (i % 2 ? 4 : 2);
            expected += weight * phi((d - mu) / sd) / sd * (d / 2 - w) / d;
        }
        expected *= step / 3;
        const ExactRate r = exactRate(limits(-w, w), {f});
        EXPECT_NEAR(r.above, expected, 0.01 * expected) << w;
        EXPECT_NEAR(r.below, expected, 0.01 * expected) << w;
    }
}

TEST(ExactRate, OfNormalRowsIsTheAnalyticPpm) {
    ChainRow fitRow;
    fitRow.itemType = ItemType::ShaftHole;
    fitRow.holeNominal = 10.2;
    fitRow.holeTolerance = 0.05;
    fitRow.shaftNominal = 10;
    fitRow.shaftTolerance = 0.03;
    fitRow.shaftHoleAlign = ShaftHoleAlign::Left;
    const std::vector<ChainRow> rows = {linearPart("a", 4, 0.1),
                                        linearPart("b", 2.5, 0.2, {.cp = 1.3, .direction = -1}), fitRow};
    const Specification s = limits(1.35, 1.85);
    const ExactRate r = exactRate(s, rows);
    double variance =
        std::pow(0.1 / 3, 2) + std::pow(0.2 / 3.9, 2) + std::pow(0.025 / 3, 2) + std::pow(0.015 / 3, 2);
    const DefectRate analytic = defectRate(s.lowerLimit, s.upperLimit, 4 - 2.5 + 0.1, std::sqrt(variance));
    EXPECT_NEAR(r.ppmBelow(), analytic.ppmBelow.number(), analytic.ppmBelow.number() * 1e-9);
    EXPECT_NEAR(r.ppmAbove(), analytic.ppmAbove.number(), analytic.ppmAbove.number() * 1e-9);
}

TEST(ExactRate, IsNotAvailableWithMeasuredPartsOrWithoutLimits) {
    std::vector<ChainRow> rows = {linearPart("a", 1, 0.1)};
    Specification none;
    none.lowerLimit = LimitValue::na();
    none.upperLimit = LimitValue::na();
    EXPECT_FALSE(exactRate(none, rows).available);
    rows[0].distribution = {DistributionKind::Measured, 0, std::make_shared<std::vector<double>>(12, 1.0)};
    EXPECT_FALSE(exactRate(limits(0, 2), rows).available);
}

}  // namespace
}  // namespace zelkora
