#include "core/solve/suggestions.hpp"

#include <algorithm>
#include <cmath>

#include "core/model/analyze_chain.hpp"
#include "core/model/capability.hpp"

namespace zelkora {

namespace {

Solved none(SolveReason reason) { return Solved{NumberOrNA::na(), reason}; }
Solved figure(double v) { return Solved{v, SolveReason::None}; }

// Room either side of the mean, or the reason there is none to speak of.
struct Room {
    double lower = 0;  // μ − LSL
    double upper = 0;  // USL − μ
    SolveReason reason = SolveReason::None;
    double least() const { return std::min(lower, upper); }
};

Room roomOf(const SpecLimitsInForce& limits, double mean) {
    Room r;
    if (limits.lower.isNA() || limits.upper.isNA()) {
        r.reason = SolveReason::MissingLimit;
        return r;
    }
    r.lower = mean - limits.lower.number();
    r.upper = limits.upper.number() - mean;
    if (!(r.least() >= 0)) r.reason = SolveReason::MeanOutside;
    return r;
}

// The tolerance of part p whose variance is v (the inverse of PartFigures' variance).
double toleranceForVariance(const PartFigures& p, double variance) {
    return 3 * std::fabs(p.cp) * std::sqrt(variance) / p.sensitivity;
}

Solved scaleFactorOf(const Room& room, double allowedSigma, double sigma, double fixedVariance) {
    if (room.reason != SolveReason::None) return none(room.reason);
    if (!(room.least() > 0)) return none(SolveReason::MeanOutside);
    if (std::isinf(sigma)) return none(SolveReason::UnboundedSpread);
    const double scalable = sigma * sigma - fixedVariance;
    if (!(sigma > 0) || !(scalable > 0)) return none(SolveReason::NoSpread);
    // Tolerances scale every σ but a floating clearance's; without one k is allowed σ / σ.
    if (fixedVariance == 0) return figure(allowedSigma / sigma);
    const double room2 = allowedSigma * allowedSigma - fixedVariance;
    if (room2 < 0) return none(SolveReason::ClearanceTooWide);
    return figure(std::sqrt(room2 / scalable));
}

Solved targetToleranceOf(const Room& room, double allowedSigma, const PartFigures& p, double othersVariance) {
    if (room.reason != SolveReason::None) return none(room.reason);
    if (!(room.least() > 0)) return none(SolveReason::MeanOutside);
    if (!(std::fabs(p.cp) > 0) || !std::isfinite(p.cp)) return none(SolveReason::InvalidCp);
    const double left = allowedSigma * allowedSigma - othersVariance;
    if (!(left >= 0)) return none(SolveReason::OthersTooWide);
    return figure(toleranceForVariance(p, left));
}

Solved worstCaseToleranceOf(const Room& room, const PartFigures& p, double othersWorstCase) {
    if (room.reason != SolveReason::None) return none(room.reason);
    const double left = room.least() - othersWorstCase;
    if (!(left >= 0)) return none(SolveReason::OthersTooWide);
    return figure(left / p.sensitivity);
}

// A figure of every row summed over the rows before each one and over those after it.
struct OthersSums {
    std::vector<double> before;  // before[i]: rows 0 … i−1
    std::vector<double> after;   // after[i]: rows i … n−1
    double without(std::size_t i) const { return before[i] + after[i + 1]; }
};

// figure(i) is row i's figure.
template <class Figure>
OthersSums othersSums(std::size_t n, Figure figure) {
    OthersSums sums{std::vector<double>(n + 1, 0.0), std::vector<double>(n + 1, 0.0)};
    for (std::size_t i = 0; i < n; ++i) sums.before[i + 1] = sums.before[i] + figure(i);
    for (std::size_t i = n; i-- > 0;) sums.after[i] = sums.after[i + 1] + figure(i);
    return sums;
}

}  // namespace

Solved partNominalShift(const PartFigures& part, double shift) {
    if (part.nominalEffect == 0) return none(SolveReason::CannotShift);
    return figure(shift / part.nominalEffect);
}

ChainSuggestions suggestChain(const Specification& specification, const ChainRows& rows) {
    return suggestChain(specification, rows, analyzeChain(specification, rows));
}

ChainSuggestions suggestChain(const Specification& specification, const ChainRows& rows,
                              const ChainAnalysis& a) {
    // An analysis of other rows is no use here.
    if (a.rowMetrics.size() != rows.size()) return suggestChain(specification, rows);
    ChainSuggestions s;
    const SpecLimitsInForce limits = limitsInForce(specification);
    s.mean = a.mean;
    s.sigma = a.rssTolerance;
    s.worstCase = a.worstCaseTolerance;
    s.targetCpk = a.targetCpk;
    s.cpk = computeCpk(limits.lower, limits.upper, s.mean, s.sigma);

    const Room room = roomOf(limits, s.mean);
    if (room.reason == SolveReason::MissingLimit) {
        s.centreShift = none(SolveReason::MissingLimit);
    } else {
        s.centreShift = figure((limits.lower.number() + limits.upper.number()) / 2 - s.mean);
        s.centredCpk = computeCp(limits.lower, limits.upper, s.sigma);
    }
    double allowed = 0;
    if (room.reason == SolveReason::None) {
        allowed = room.least() / (3 * s.targetCpk);
        s.allowedSigma = allowed;
    }

    double fixedVariance = 0;  // floating clearances, per row
    for (const ChainRow& row : rows) fixedVariance += clearanceVariance(row);
    s.scaleFactor = scaleFactorOf(room, allowed, s.sigma, fixedVariance);

    // The others are summed apart from the part (before it, then after it), never as the total less
    // the part, so a huge part leaves no rounding in the rest; sums both ways keep it linear.
    // A row's variance is the analysis's own figure for it.
    const OthersSums variances =
        othersSums(rows.size(), [&a](std::size_t i) { return a.rowMetrics[i].variance; });
    const OthersSums worstCases =
        othersSums(rows.size(), [&rows](std::size_t i) { return rowWorstCase(rows[i]); });
    const double total = s.sigma * s.sigma;
    const std::vector<PartFigures> parts = countedParts(rows);
    s.parts.reserve(parts.size());
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const PartFigures& p = parts[k];
        PartSuggestion ps;
        ps.figures = p;
        if (total > 0 && std::isfinite(total)) ps.varianceShare = p.variance / total;
        // The row's other part (hole or shaft) is its neighbour in the list.
        const PartFigures* sibling = nullptr;
        if (k > 0 && parts[k - 1].rowIndex == p.rowIndex) sibling = &parts[k - 1];
        if (k + 1 < parts.size() && parts[k + 1].rowIndex == p.rowIndex) sibling = &parts[k + 1];
        double othersVariance = variances.without(p.rowIndex) + clearanceVariance(rows[p.rowIndex]);
        if (sibling) othersVariance += sibling->variance;
        ps.toleranceForTarget = targetToleranceOf(room, allowed, p, othersVariance);
        double othersWorstCase = worstCases.without(p.rowIndex);
        if (sibling) othersWorstCase += sibling->worstCase;
        ps.toleranceForWorstCase = worstCaseToleranceOf(room, p, othersWorstCase);
        s.parts.push_back(ps);
    }
    for (std::size_t i = 0; i < s.parts.size(); ++i) {
        if (s.parts[i].figures.nominalEffect == 0) continue;
        if (!s.largestShiftable ||
            s.parts[i].figures.variance > s.parts[*s.largestShiftable].figures.variance)
            s.largestShiftable = i;
    }
    return s;
}

}  // namespace zelkora
