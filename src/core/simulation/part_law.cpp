/*
 * Turns a part row's nominal, tolerance, Cp and distribution into a PartLaw, then gives its mean,
 * variance, random draws and the probability of landing in an interval. partLaw picks the kind and
 * fills lo, hi, mean, sigma and mode. Every other function switches on law.kind and reads only the
 * fields that kind uses. A Measured law points at the distribution's measurement vector and holds
 * no copy, so that distribution must outlive the law. drawMany takes the same path through the
 * generator as repeated drawFrom calls, so both give the same sequence for one seed.
 */
#include "core/simulation/part_law.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelkora {

namespace {

// 1/√2, which turns erfc's argument into the standard normal's: Φ(z) = ½·erfc(−z/√2).
constexpr double SQRT1_2 = 0.70710678118654752440;

bool usableMeasurements(const PartDistribution& d) {
    // partLaw treats a Measured row whose count falls outside [MIN_MEASUREMENTS, MAX_MEASUREMENTS]
    // as Normal.
    const std::size_t n = d.measurementCount();
    return n >= MIN_MEASUREMENTS && n <= MAX_MEASUREMENTS;
}

// Moments of the normal (mean, σ) screened to [lo, hi], by Simpson's rule on the standard density:
// the closed forms lose every digit when σ is much wider than the limits.
void truncatedMoments(const PartLaw& law, double& mean, double& variance) {
    const double mid = 0.5 * (law.lo + law.hi);
    const double half = 0.5 * (law.hi - law.lo);
    // Simpson's weights 1, 4, 2, …, 4, 1 pair up only for an even number of steps.
    constexpr int STEPS = 2000;  // even
    double m0 = 0, m1 = 0, m2 = 0;
    for (int i = 0; i <= STEPS; ++i) {
        // Integrating over the offset from the middle keeps m1 and m2 small, so the variance below
        // subtracts small numbers rather than large ones.
        const double t = -half + (2 * half) * i / STEPS;  // offset from the middle
        // With σ = +∞ every weight is flat and the moments are the uniform's: limits 9 and 11 give
        // mean 10 and variance 4/12 ≈ 0.333, exact because Simpson's rule integrates t² exactly.
        const double z = std::isinf(law.sigma) ? 0.0 : (mid + t - law.mean) / law.sigma;
        const double w = (i == 0 || i == STEPS) ? 1.0 : (i % 2 ? 4.0 : 2.0);
        const double f = w * portableExp(-0.5 * z * z);
        m0 += f;
        m1 += f * t;
        m2 += f * t * t;
    }
    const double offset = m1 / m0;
    mean = mid + offset;
    // Clamped because rounding can push the difference slightly below zero.
    variance = std::max(0.0, m2 / m0 - offset * offset);
}

}  // namespace

double normalBelow(double z) { return 0.5 * std::erfc(-z * SQRT1_2); }
double normalAbove(double z) { return 0.5 * std::erfc(z * SQRT1_2); }

double normalBetween(double a, double b) {
    // A reversed, empty or NaN interval has no mass.
    if (!(a < b)) return 0;
    // Both ends lie in one tail, so the result is a difference of two small tail areas. For a = 5,
    // b = 6 it is Q(5) − Q(6) ≈ 2.87e-7 − 9.9e-10, which keeps its digits where Φ(6) − Φ(5) would
    // lose them.
    if (b <= 0) return std::max(0.0, normalBelow(b) - normalBelow(a));
    if (a >= 0) return std::max(0.0, normalAbove(a) - normalAbove(b));
    // Straddling zero, each tail is at most ½, so 1 minus both loses nothing that matters.
    return std::max(0.0, 1 - normalBelow(a) - normalAbove(b));
}

PartLaw partLaw(double nominal, const OptNum& tolerance, const OptNum& cp, const PartDistribution& d) {
    // A negative tolerance counts by its size; an empty one makes the part a constant.
    const double t = std::fabs(tolerance.value_or(0));
    PartLaw law;
    law.lo = nominal - t;
    law.hi = nominal + t;
    law.mean = nominal;
    DistributionKind kind = d.kind;
    if (kind == DistributionKind::Measured && !usableMeasurements(d)) kind = DistributionKind::Normal;
    if (kind == DistributionKind::Measured) {
        law.kind = LawKind::Measured;
        law.values = d.measurements.get();
        // The limits become the observed minimum and maximum, not nominal ∓ T, so lawRange and
        // lawMass see the data's own span.
        const auto [lo, hi] = std::minmax_element(law.values->begin(), law.values->end());
        law.lo = *lo;
        law.hi = *hi;
        return law;
    }
    // The kind stays at its default Constant and the mean shift is not applied.
    if (t == 0) return law;  // a constant at the nominal, whatever the kind
    // The shift is in units of T, clamped, and ignored when NaN or infinite. For example nominal
    // 10, T 0.05 and shift 0.2 give a mean of 10.01.
    const double shift =
        std::isfinite(d.meanShift) ? std::clamp(d.meanShift, -MAX_MEAN_SHIFT, MAX_MEAN_SHIFT) : 0;
    const double c = std::fabs(cp.value_or(1));
    law.mean = nominal + shift * t;
    // T is read as 3σ scaled by Cp: T = 0.04 with Cp 1.33 gives σ ≈ 0.01. Cp 0 gives σ = +∞, which
    // isDrawable rejects for a Normal; a TruncatedNormal is then drawn uniformly.
    law.sigma = c == 0 ? std::numeric_limits<double>::infinity() : t / (3 * c);
    switch (kind) {
        case DistributionKind::Normal:
            law.kind = LawKind::Normal;
            break;
        case DistributionKind::Uniform:
            law.kind = LawKind::Uniform;
            break;
        case DistributionKind::Triangular:
            law.kind = LawKind::Triangular;
            law.mode = law.mean;
            break;
        case DistributionKind::TruncatedNormal:
        // Measured never reaches this switch: it either returned above or became Normal.
        case DistributionKind::Measured:
            law.kind = LawKind::TruncatedNormal;
            break;
    }
    return law;
}

bool isDrawable(const PartLaw& law) {
    if (law.kind == LawKind::Normal) return std::isfinite(law.sigma) && std::isfinite(law.mean);
    // Bounded kinds need only finite limits, so a TruncatedNormal with σ = +∞ is still drawable.
    return std::isfinite(law.lo) && std::isfinite(law.hi);
}

double lawMean(const PartLaw& law) {
    switch (law.kind) {
        case LawKind::Constant:
        case LawKind::Normal:
            return law.mean;
        case LawKind::Uniform:
            return 0.5 * (law.lo + law.hi);
        case LawKind::Triangular:
            return (law.lo + law.mode + law.hi) / 3;
        case LawKind::TruncatedNormal: {
            double mean = 0, variance = 0;
            truncatedMoments(law, mean, variance);
            return mean;
        }
        case LawKind::Measured: {
            double sum = 0;
            // A plain average of the stored measurements.
            for (double v : *law.values) sum += v;
            return sum / static_cast<double>(law.values->size());
        }
    }
    // Reached only for a value outside the enumerators.
    return law.mean;
}

double lawVariance(const PartLaw& law) {
    switch (law.kind) {
        case LawKind::Constant:
            return 0;
        case LawKind::Normal:
            return law.sigma * law.sigma;
        case LawKind::Uniform:
            return (law.hi - law.lo) * (law.hi - law.lo) / 12;
        case LawKind::Triangular: {
            const double a = law.lo, b = law.hi, c = law.mode;
            // The triangular variance: lo 0, hi 3 and mode 1 give (0 + 9 + 1 − 0 − 0 − 3)/18 =
            // 7/18.
            return (a * a + b * b + c * c - a * b - a * c - b * c) / 18;
        }
        case LawKind::TruncatedNormal: {
            double mean = 0, variance = 0;
            truncatedMoments(law, mean, variance);
            return variance;
        }
        case LawKind::Measured: {
            const double m = lawMean(law);
            double sum = 0;
            for (double v : *law.values) sum += (v - m) * (v - m);
            // Divides by n, not n − 1: the variance of the stored values themselves.
            return sum / static_cast<double>(law.values->size());
        }
    }
    return 0;
}

namespace {

double drawTriangular(const PartLaw& law, Xoshiro256& rng) {
    const double a = law.lo, b = law.hi, c = law.mode;
    const double u = rng.uniform();
    const double width = b - a;
    // Inverse CDF. u·width < c − a compares u with F(c) = (c − a)/(b − a). With a = 0, b = 2, c =
    // 1 and u = 0.25 this returns √0.5 ≈ 0.707, and F(0.707) = 0.5/2 = 0.25.
    if (u * width < c - a) return a + std::sqrt(u * width * (c - a));
    return b - std::sqrt((1 - u) * width * (b - c));
}

// The normal screened to [lo, hi]: draws from the normal and keeps those inside when that keeps at
// least about half of them; for a σ wide against the limits, draws uniformly inside and keeps by
// the density's ratio to its top inside the limits.
double drawTruncated(const PartLaw& law, Xoshiro256& rng) {
    const double width = law.hi - law.lo;
    if (std::isfinite(law.sigma) && width >= 2 * law.sigma) {
        for (;;) {
            const double x = law.mean + law.sigma * standardNormal(rng);
            if (x >= law.lo && x <= law.hi) return x;
        }
    }
    // The density's highest point inside the limits, so the acceptance ratio below never exceeds
    // 1.
    const double top = std::clamp(law.mean, law.lo, law.hi);
    for (;;) {
        const double x = law.lo + width * rng.uniform();
        // With σ = +∞ the density is flat and every uniform draw is kept.
        if (!std::isfinite(law.sigma)) return x;
        const double zx = (x - law.mean) / law.sigma, zt = (top - law.mean) / law.sigma;
        // For lo 0, hi 1, mean 2 and σ 1, top is 1 and x = 0.5 is kept with probability
        // e^(−0.5·(2.25 − 1)) ≈ 0.535.
        if (rng.uniform() < portableExp(-0.5 * (zx * zx - zt * zt))) return x;
    }
}

// Mass of a triangular law in [a, b] inside its limits, from the side the interval lies on (a
// difference of two small areas, not of two numbers near 1).
double triangularMass(const PartLaw& law, double a, double b) {
    const double lo = law.lo, hi = law.hi, c = law.mode;
    // a and b must already lie inside the limits; lawMass clips them first. With lo 0, hi 2 and
    // mode 1, the interval [0, 1] gives 1·1/(2·1) = 0.5.
    if (b <= c) return (b - a) * (b + a - 2 * lo) / ((hi - lo) * (c - lo));
    if (a >= c) return (b - a) * (2 * hi - a - b) / ((hi - lo) * (hi - c));
    // An interval across the mode is split there, so each half uses its own side's formula.
    return triangularMass(law, a, c) + triangularMass(law, c, b);
}

}  // namespace

double drawFrom(const PartLaw& law, Xoshiro256& rng) {
    switch (law.kind) {
        case LawKind::Constant:
            return law.mean;
        case LawKind::Normal:
            return law.mean + law.sigma * standardNormal(rng);
        case LawKind::Uniform:
            return law.lo + (law.hi - law.lo) * rng.uniform();
        case LawKind::Triangular:
            return drawTriangular(law, rng);
        case LawKind::TruncatedNormal:
            return drawTruncated(law, rng);
        case LawKind::Measured:
            // Each stored value is equally likely, picked by its index.
            return (*law.values)[rng.below(law.values->size())];
    }
    return law.mean;
}

void drawMany(const PartLaw& law, Xoshiro256& rng, double* out, std::size_t n) {
    switch (law.kind) {
        case LawKind::Constant:
            std::fill(out, out + n, law.mean);
            return;
        case LawKind::Normal:
            for (std::size_t j = 0; j < n; ++j) out[j] = law.mean + law.sigma * standardNormal(rng);
            return;
        case LawKind::Uniform: {
            const double width = law.hi - law.lo;
            for (std::size_t j = 0; j < n; ++j) out[j] = law.lo + width * rng.uniform();
            return;
        }
        case LawKind::Triangular:
            for (std::size_t j = 0; j < n; ++j) out[j] = drawTriangular(law, rng);
            return;
        case LawKind::TruncatedNormal:
            // The same test and loop as drawTruncated's first branch, so this path consumes the
            // generator just as drawFrom would.
            if (std::isfinite(law.sigma) && law.hi - law.lo >= 2 * law.sigma) {
                // The screened normal's usual case, with the law's fields in registers.
                const double mean = law.mean, sigma = law.sigma, lo = law.lo, hi = law.hi;
                for (std::size_t j = 0; j < n; ++j) {
                    double x;
                    do {
                        x = mean + sigma * standardNormal(rng);
                    } while (!(x >= lo && x <= hi));
                    out[j] = x;
                }
                return;
            }
            for (std::size_t j = 0; j < n; ++j) out[j] = drawTruncated(law, rng);
            return;
        case LawKind::Measured:
            for (std::size_t j = 0; j < n; ++j) out[j] = (*law.values)[rng.below(law.values->size())];
            return;
    }
}

double lawMass(const PartLaw& law, double a, double b) {
    if (law.kind == LawKind::Normal) {
        // Without a finite positive σ no mass is reported.
        if (!std::isfinite(law.sigma) || law.sigma <= 0) return 0;
        return normalBetween((a - law.mean) / law.sigma, (b - law.mean) / law.sigma);
    }
    // All or nothing at the constant's value, with both ends inclusive.
    if (law.kind == LawKind::Constant) return a <= law.mean && law.mean <= b ? 1 : 0;
    if (law.kind == LawKind::Measured) {
        std::size_t inside = 0;
        // The fraction of stored values in the closed interval [a, b].
        for (double v : *law.values) inside += (v >= a && v <= b) ? 1 : 0;
        return static_cast<double>(inside) / static_cast<double>(law.values->size());
    }
    // The bounded kinds have no mass outside [lo, hi], so the interval is clipped to it first.
    const double x0 = std::max(a, law.lo), x1 = std::min(b, law.hi);
    if (!(x0 < x1)) return 0;
    switch (law.kind) {
        case LawKind::Uniform:
            return (x1 - x0) / (law.hi - law.lo);
        case LawKind::Triangular:
            return triangularMass(law, x0, x1);
        case LawKind::TruncatedNormal: {
            // A TruncatedNormal with σ = +∞ is the uniform on its limits.
            if (!std::isfinite(law.sigma)) return (x1 - x0) / (law.hi - law.lo);
            const double s = law.sigma, m = law.mean;
            // The parent normal's mass in the clipped interval divided by its mass inside the
            // limits, which is the probability given that the part lies within them.
            return normalBetween((x0 - m) / s, (x1 - m) / s) /
                   normalBetween((law.lo - m) / s, (law.hi - m) / s);
        }
        default:
            return 0;
    }
}

void lawRange(const PartLaw& law, double& lo, double& hi) {
    if (law.kind == LawKind::Normal) {
        // With σ = +∞ this range is infinite.
        lo = law.mean - 12 * law.sigma;
        hi = law.mean + 12 * law.sigma;
    } else if (law.kind == LawKind::Constant) {
        lo = hi = law.mean;
    } else {
        lo = law.lo;
        hi = law.hi;
    }
}

const char* distributionKindKey(DistributionKind kind) {
    switch (kind) {
        case DistributionKind::Uniform:
            return "distribution.kind.uniform";
        case DistributionKind::Triangular:
            return "distribution.kind.triangular";
        case DistributionKind::TruncatedNormal:
            return "distribution.kind.truncatedNormal";
        case DistributionKind::Measured:
            return "distribution.kind.measured";
        case DistributionKind::Normal:
            // Normal and any value outside the listed kinds share the normal key.
            break;
    }
    return "distribution.kind.normal";
}

}  // namespace zelkora
