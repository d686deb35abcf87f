#include "core/solve/stack_methods.hpp"

#include <cmath>

#include "core/model/analyze_chain.hpp"
#include "core/model/capability.hpp"
#include "core/solve/row_parts.hpp"

namespace zelkora {

double mrssCorrectionFactor(double worstCase, double rss3Sigma, int contributors) {
    if (contributors <= 1 || !(rss3Sigma > 0)) return 1.0;
    return 0.5 * (worstCase - rss3Sigma) / (rss3Sigma * (std::sqrt(static_cast<double>(contributors)) - 1)) +
           1.0;
}

StackMethods stackMethods(const Specification& specification, const ChainRows& rows,
                          const ChainAnalysis& analysis) {
    StackMethods m;
    double squares = 0;
    for (const ChainRow& row : rows) {
        const double w = rowWorstCase(row);
        squares += w * w;
    }
    // The counted parts with a tolerance (a fit's hole and shaft apart).
    forEachCountedPart(rows,
                       [&m](const CountedPart& part) { m.contributors += part.tolerance.value_or(0) != 0; });
    m.rss3Sigma = std::sqrt(squares);
    m.correctionFactor = mrssCorrectionFactor(analysis.worstCaseTolerance, m.rss3Sigma, m.contributors);
    m.mrss = m.correctionFactor * m.rss3Sigma;
    m.bender = BENDER_FACTOR * m.rss3Sigma;
    if (analysis.cpk.isNumber()) m.sigmaLevel = 3 * analysis.cpk.number();

    const SpecLimitsInForce limits = limitsInForce(specification);
    const double sigma = analysis.rssTolerance;
    if (std::isfinite(sigma) && sigma > 0 && (limits.lower.isNumber() || limits.upper.isNumber())) {
        // Toward the side that sets Cpk (the nearer limit, or the one beyond which the mean lies);
        // a tie goes to the upper limit.
        const double mean = analysis.mean;
        const double toUpper = limits.upper.isNumber() ? limits.upper.number() - mean : INFINITY;
        const double toLower = limits.lower.isNumber() ? mean - limits.lower.number() : INFINITY;
        const double shift = LONG_TERM_SHIFT_SIGMA * sigma * (toUpper <= toLower ? 1.0 : -1.0);
        m.ppmTotalLongTerm = defectRate(limits.lower, limits.upper, mean + shift, sigma).ppmTotal;
    }
    return m;
}

}  // namespace zelkora
