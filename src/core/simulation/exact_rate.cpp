#include "core/simulation/exact_rate.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/simulation/chain_plan.hpp"

namespace zelkora {

namespace {

constexpr std::size_t MAX_CELLS = 1 << 15;  // of the sum; bounds the time of a wide chain

// A bounded contribution: a part's law scaled by ±1 or ±½, or a centred fit (hole and shaft).
struct Piece {
    bool centred = false;
    double scale = 1;
    PartLaw law;
    PartLaw hole, shaft;
    double lo = 0, hi = 0;  // support of the contribution
    double variance = 0;
    double spread = 0;  // the scale on which its density changes
};

// A contribution on a grid of step h: the mass of each cell and the centre of the first cell.
struct Cells {
    double firstCentre = 0;
    std::vector<double> mass;
    double addedVariance = 0;  // what sharing the cells' masses between points adds to the variance
};

// The mean and the variance of the law inside [a, b] (inside its support): Gauss–Legendre on the
// density, taken relative to its top in the interval so that far tails do not underflow.
struct InCell {
    double mean = 0, variance = 0;
};

InCell inCell(const PartLaw& law, double a, double b) {
    if (law.kind == LawKind::Triangular && a < law.mode && law.mode < b) {
        const double m1 = lawMass(law, a, law.mode), m2 = lawMass(law, law.mode, b);
        if (m1 + m2 <= 0) return {0.5 * (a + b), 0};
        const InCell l = inCell(law, a, law.mode), r = inCell(law, law.mode, b);
        const double w = m1 / (m1 + m2), mean = w * l.mean + (1 - w) * r.mean;
        return {mean, w * (l.variance + (l.mean - mean) * (l.mean - mean)) +
                          (1 - w) * (r.variance + (r.mean - mean) * (r.mean - mean))};
    }
    static constexpr double XI[4] = {-0.86113631159405257522, -0.33998104358485626480, 0.33998104358485626480,
                                     0.86113631159405257522};
    static constexpr double W[4] = {0.34785484513745385737, 0.65214515486254614263, 0.65214515486254614263,
                                    0.34785484513745385737};
    const double mid = 0.5 * (a + b), half = 0.5 * (b - a);
    const bool bell =
        (law.kind == LawKind::Normal || law.kind == LawKind::TruncatedNormal) && std::isfinite(law.sigma);
    const double zTop = bell ? (std::clamp(law.mean, a, b) - law.mean) / law.sigma : 0;
    double m0 = 0, m1 = 0, m2 = 0;
    for (int i = 0; i < 4; ++i) {
        const double x = half * XI[i];  // from the middle
        double f = 1;
        if (bell) {
            const double z = (mid + x - law.mean) / law.sigma;
            f = std::exp(-0.5 * (z * z - zTop * zTop));
        } else if (law.kind == LawKind::Triangular) {
            const double at = mid + x;
            f = at <= law.mode ? (at - law.lo) / (law.mode - law.lo) : (law.hi - at) / (law.hi - law.mode);
        }
        m0 += W[i] * f;
        m1 += W[i] * f * x;
        m2 += W[i] * f * x * x;
    }
    if (!(m0 > 0)) return {mid, half * half / 3};
    const double offset = m1 / m0;
    return {mid + offset, std::max(0.0, m2 / m0 - offset * offset)};
}

// A law scaled by `scale` (its support [lo, hi] after scaling) on grid points lo + jh: each cell's
// mass is shared by its two ends so that its mean stays where it is (the error of the sum is then
// of second order in h, and symmetric). A constant is one point.
Cells lawCells(const PartLaw& law, double scale, double lo, double hi, double h) {
    if (law.kind == LawKind::Constant) return {scale * law.mean, {1.0}};
    const auto cells = static_cast<std::size_t>(std::max(1.0, std::ceil((hi - lo) / h)));
    Cells c;
    c.firstCentre = lo;
    c.mass.assign(cells + 1, 0.0);
    double supportLo = -HUGE_VAL, supportHi = HUGE_VAL;
    if (law.kind != LawKind::Normal) {
        supportLo = law.lo;
        supportHi = law.hi;
    }
    for (std::size_t j = 0; j < cells; ++j) {
        const double ya = lo + static_cast<double>(j) * h;
        const double a = ya / scale, b = (ya + h) / scale;
        const double x0 = std::max(std::min(a, b), supportLo), x1 = std::min(std::max(a, b), supportHi);
        if (!(x0 < x1)) continue;
        const double mass = lawMass(law, x0, x1);
        if (mass == 0) continue;
        const InCell m = inCell(law, x0, x1);
        const double t = std::clamp((scale * m.mean - ya) / h, 0.0, 1.0);
        c.mass[j] += mass * (1 - t);
        c.mass[j + 1] += mass * t;
        c.addedVariance += mass * (t * (1 - t) * h * h - scale * scale * m.variance);
    }
    return c;
}

// Direct convolution: every term is positive, so the far tails keep their relative accuracy.
std::vector<double> convolve(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> out(a.size() + b.size() - 1, 0.0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double ai = a[i];
        if (ai == 0) continue;
        double* o = out.data() + i;
        for (std::size_t j = 0; j < b.size(); ++j) o[j] += ai * b[j];
    }
    return out;
}

// The range of a part of a centred fit, a normal one to ±12σ.
void partRange(const PartLaw& law, double& lo, double& hi) { lawRange(law, lo, hi); }

// The centred fit's contribution V, uniform on [−c/2, c/2] for the clearance c = max(H − S, 0):
// first the distribution of H − S on a grid four times as fine, then V's mass, mean and variance
// in each cell of width h right of 0 (V is symmetric), shared between the cell's ends as lawCells
// does.
Cells centredCells(const PartLaw& hole, const PartLaw& shaft, double widest, double h) {
    double h0 = 0, h1 = 0, s0 = 0, s1 = 0;
    partRange(hole, h0, h1);
    partRange(shaft, s0, s1);
    // Four times finer than the sum's grid, but at most 8192 points for either part.
    const double hd = std::max(h / 4, std::max(h1 - h0, s1 - s0) / 8192.0);
    const Cells hc = lawCells(hole, 1, h0, h1, hd);
    const Cells sc = lawCells(shaft, -1, -s1, -s0, hd);
    const std::vector<double> d = convolve(hc.mass, sc.mass);
    const double dStart = hc.firstCentre + sc.firstCentre;
    const auto half = static_cast<std::size_t>(std::max(1.0, std::ceil(0.5 * widest / h)));
    // Per cell right of 0: mass, and first and second moments about the cell's left end.
    std::vector<double> m0(half, 0.0), m1(half, 0.0), m2(half, 0.0);
    double atZero = 0;
    for (std::size_t k = 0; k < d.size(); ++k) {
        const double dk = dStart + static_cast<double>(k) * hd;
        if (d[k] == 0) continue;
        if (dk <= 0) {
            atZero += d[k];
            continue;
        }
        // Mass d[k] spread evenly over [−dk/2, dk/2]: density d[k]/dk on each covered piece.
        const double density = d[k] / dk;
        for (std::size_t j = 0; j < half; ++j) {
            const double len = std::clamp(0.5 * dk - static_cast<double>(j) * h, 0.0, h);
            if (len == 0) break;
            m0[j] += density * len;
            m1[j] += density * len * len / 2;
            m2[j] += density * len * len * len / 3;
        }
    }
    Cells c;
    c.firstCentre = -static_cast<double>(half) * h;
    c.mass.assign(2 * half + 1, 0.0);
    c.mass[half] = atZero;  // no clearance: V = 0, a grid point
    for (std::size_t j = 0; j < half; ++j) {
        if (m0[j] <= 0) continue;
        const double mean = m1[j] / m0[j];
        const double variance = std::max(0.0, m2[j] / m0[j] - mean * mean);
        const double t = std::clamp(mean / h, 0.0, 1.0);
        // The right cell j lies between points half + j and half + j + 1; its mirror on the left.
        c.mass[half + j] += m0[j] * (1 - t);
        c.mass[half + j + 1] += m0[j] * t;
        c.mass[half - j] += m0[j] * (1 - t);
        c.mass[half - j - 1] += m0[j] * t;
        c.addedVariance += 2 * m0[j] * (t * (1 - t) * h * h - variance);
    }
    return c;
}

struct Setup {
    double offset = 0;          // fixed values and the normal's mean
    double normalVariance = 0;  // of the plain normal parts, applied last
    std::vector<Piece> pieces;
};

void addScaled(Setup& s, const PartLaw& law, double scale) {
    if (law.kind == LawKind::Constant) {
        s.offset += scale * law.mean;
        return;
    }
    if (law.kind == LawKind::Normal) {
        s.offset += scale * law.mean;
        s.normalVariance += scale * scale * law.sigma * law.sigma;
        return;
    }
    Piece p;
    p.scale = scale;
    p.law = law;
    p.lo = std::min(scale * law.lo, scale * law.hi);
    p.hi = std::max(scale * law.lo, scale * law.hi);
    p.variance = scale * scale * lawVariance(law);
    p.spread = std::sqrt(p.variance);
    s.pieces.push_back(p);
}

Setup setupOf(const ChainPlan& plan) {
    Setup s;
    s.offset = plan.constant + plan.normalMean;
    s.normalVariance = plan.normalVariance;
    for (const PlanTerm& t : plan.terms) {
        if (!t.fit) {
            addScaled(s, t.part, t.sign);
        } else if (t.align != ShaftHoleAlign::Center) {
            const double sign = t.align == ShaftHoleAlign::Left ? 0.5 : -0.5;
            addScaled(s, t.hole, sign);
            addScaled(s, t.shaft, -sign);
        } else {
            double h0 = 0, h1 = 0, s0 = 0, s1 = 0;
            partRange(t.hole, h0, h1);
            partRange(t.shaft, s0, s1);
            const double widest = std::max(h1 - s0, 0.0);
            if (widest == 0) continue;  // never any clearance: the shaft sits centred, V = 0
            Piece p;
            p.centred = true;
            p.scale = widest;
            p.hole = t.hole;
            p.shaft = t.shaft;
            p.lo = -0.5 * widest;
            p.hi = 0.5 * widest;
            // E[c²]/12 ≤ (widest)²/12; the exact value only steers the grid's fineness.
            const double dm = lawMean(t.hole) - lawMean(t.shaft);
            const double dv = lawVariance(t.hole) + lawVariance(t.shaft);
            p.variance = (std::max(dm, 0.0) * std::max(dm, 0.0) + dv) / 12;
            p.spread = std::min(std::sqrt(p.variance), 0.5 * std::sqrt(dv));
            s.pieces.push_back(p);
        }
    }
    return s;
}

Cells sumOfPieces(const Setup& s, double h) {
    Cells sum{0, {1.0}};
    for (const Piece& p : s.pieces) {
        const Cells c =
            p.centred ? centredCells(p.hole, p.shaft, p.scale, h) : lawCells(p.law, p.scale, p.lo, p.hi, h);
        sum.mass = convolve(sum.mass, c.mass);
        sum.firstCentre += c.firstCentre;
        sum.addedVariance += c.addedVariance;
    }
    return sum;
}

// P(result < limit) (below) or P(result > limit): each cell's mass at its centre, spread by the
// normal part through erfc, or without one spread evenly over its cell.
double tail(const Cells& g, double h, double offset, double sigma, double limit, bool below) {
    double p = 0;
    for (std::size_t j = 0; j < g.mass.size(); ++j) {
        if (g.mass[j] == 0) continue;
        const double y = offset + g.firstCentre + static_cast<double>(j) * h;
        double share = 0;
        if (h == 0 && sigma == 0) {
            share = (below ? y < limit : y > limit) ? 1.0 : 0.0;
        } else if (sigma > 0) {
            const double z = (limit - y) / sigma;
            share = below ? normalBelow(z) : normalAbove(z);
        } else {
            const double under = std::clamp((limit - (y - 0.5 * h)) / h, 0.0, 1.0);
            share = below ? under : 1 - under;
        }
        p += g.mass[j] * share;
    }
    return p;
}

// The grid's step: fine against the result's σ per piece, and against the distance of each limit
// from the end of the results' range where that end is what the tail sees.
double gridStep(const Setup& s, const Specification& spec) {
    double variance = s.normalVariance, lo = s.offset, hi = s.offset;
    for (const Piece& p : s.pieces) {
        variance += p.variance;
        lo += p.lo;
        hi += p.hi;
    }
    const double sigmaN = std::sqrt(s.normalVariance);
    double h = std::sqrt(variance) / (10 * std::sqrt(static_cast<double>(s.pieces.size())));
    for (const Piece& p : s.pieces) {
        if (p.spread > 0) h = std::min(h, p.spread / 16);
    }
    if (spec.lowerLimit.isNumber())
        h = std::min(h, std::max(std::fabs(spec.lowerLimit.number() - lo), sigmaN) / 40);
    if (spec.upperLimit.isNumber())
        h = std::min(h, std::max(std::fabs(hi - spec.upperLimit.number()), sigmaN) / 40);
    double cells = 0;
    for (const Piece& p : s.pieces) cells += (p.hi - p.lo);
    return std::max(h, cells / static_cast<double>(MAX_CELLS));
}

}  // namespace

ExactRate exactRate(const Specification& spec, const ChainRows& rows) {
    ExactRate r;
    const ChainPlan plan = planChain(rows);
    if (plan.hasMeasured || !plan.drawable) return r;
    if (spec.lowerLimit.isNA() && spec.upperLimit.isNA()) return r;
    const Setup s = setupOf(plan);
    const double sigmaN = std::sqrt(s.normalVariance);
    r.available = true;
    if (s.pieces.empty()) {
        // A sum of normals (or a fixed value): the closed form.
        const Cells point{0, {1.0}};
        if (spec.lowerLimit.isNumber())
            r.below = tail(point, 0, s.offset, sigmaN, spec.lowerLimit.number(), true);
        if (spec.upperLimit.isNumber())
            r.above = tail(point, 0, s.offset, sigmaN, spec.upperLimit.number(), false);
        return r;
    }
    const double h = gridStep(s, spec);
    const Cells fine = sumOfPieces(s, h);
    if (s.normalVariance > 2 * fine.addedVariance) {
        // The grid adds a known small variance to the sum; the normal part, applied last, gives it
        // back (its leading error term cancels whatever the grid's alignment).
        const double sigma = std::sqrt(s.normalVariance - fine.addedVariance);
        if (spec.lowerLimit.isNumber())
            r.below = tail(fine, h, s.offset, sigma, spec.lowerLimit.number(), true);
        if (spec.upperLimit.isNumber())
            r.above = tail(fine, h, s.offset, sigma, spec.upperLimit.number(), false);
        return r;
    }
    // Two grids, h and 2h: the discretisation's error falls as h², so (4·P(h) − P(2h)) / 3 removes
    // its leading term. Where the coarse grid is far off (a tail at the end of the range), the fine
    // one is kept.
    const Cells coarse = sumOfPieces(s, 2 * h);
    auto refined = [&](double limit, bool below) {
        const double pf = tail(fine, h, s.offset, sigmaN, limit, below);
        const double pc = tail(coarse, 2 * h, s.offset, sigmaN, limit, below);
        const double extrapolated = pf + (pf - pc) / 3;
        return (pc > 0 && pc < 2 * pf && pf < 2 * pc) ? extrapolated : pf;
    };
    if (spec.lowerLimit.isNumber()) r.below = refined(spec.lowerLimit.number(), true);
    if (spec.upperLimit.isNumber()) r.above = refined(spec.upperLimit.number(), false);
    return r;
}

}  // namespace zelkora
