// One part's size as a random variable: the row's distribution laid over the part's limits.
#pragma once

#include <vector>

#include "core/model/records.hpp"
#include "core/simulation/random.hpp"

namespace zelkora {

enum class LawKind { Constant, Normal, Uniform, Triangular, TruncatedNormal, Measured };

struct PartLaw {
    LawKind kind = LawKind::Constant;
    double lo = 0, hi = 0;  // the limits nominal ∓ T (the support of the bounded kinds)
    double mean = 0;        // Constant: the value; Normal, TruncatedNormal: the parent's mean
    double sigma = 0;       // Normal, TruncatedNormal: the parent's σ (may be +∞)
    double mode = 0;        // Triangular
    const std::vector<double>* values = nullptr;  // Measured
};

// The law of a part with nominal, tolerance (±T, its sign ignored) and Cp (empty counts as 1).
// A normal part with T = 0 or a zero-width bounded one is a constant; a measured part without
// enough values falls back to normal. The law refers to the measurements; keep the row alive.
PartLaw partLaw(double nominal, const OptNum& tolerance, const OptNum& cp,
                const PartDistribution& distribution);

// The catalogue key of a kind's name ("distribution.kind.uniform").
const char* distributionKindKey(DistributionKind kind);

// Whether the law can be drawn from (a normal with σ = +∞ cannot).
bool isDrawable(const PartLaw& law);
double lawMean(const PartLaw& law);
double lawVariance(const PartLaw& law);
double drawFrom(const PartLaw& law, Xoshiro256& rng);
// n draws, the same numbers as n calls of drawFrom.
void drawMany(const PartLaw& law, Xoshiro256& rng, double* out, std::size_t n);

// Probability that the part lies in [a, b] (a ≤ b), accurate relative to itself in either tail.
double lawMass(const PartLaw& law, double a, double b);
// Where the law's mass lies: its limits, or mean ± 12σ for a normal.
void lawRange(const PartLaw& law, double& lo, double& hi);

// Standard normal tails through erfc: P(Z < z) and P(Z > z), exact to the last digits far out.
double normalBelow(double z);
double normalAbove(double z);
// P(a < Z < b) for a standard normal, from the nearer tails.
double normalBetween(double a, double b);

}  // namespace zelkora
