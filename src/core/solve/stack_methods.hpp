// The classical alternatives to plain RSS: RSS at 3σ, modified RSS, Bender's factor, the sigma
// level and the long-term defect rate with the conventional 1.5σ mean shift.
#pragma once

#include <vector>

#include "core/model/records.hpp"

namespace zelkora {

struct StackMethods {
    double rss3Sigma = 0;         // √Σ wᵢ², wᵢ the row's worst case: the classical half-width
    double correctionFactor = 1;  // Cf of modified RSS
    double mrss = 0;              // Cf × rss3Sigma
    double bender = 0;            // 1.5 × rss3Sigma
    int contributors = 0;         // counted row parts with a tolerance other than 0
    NumberOrNA sigmaLevel;        // Z = 3 × Cpk
    NumberOrNA ppmTotalLongTerm;  // both tails with the mean 1.5σ toward the nearer limit
};

// The mean shift of the long-term defect rate, in σ.
inline constexpr double LONG_TERM_SHIFT_SIGMA = 1.5;
// Bender's factor on RSS at 3σ.
inline constexpr double BENDER_FACTOR = 1.5;

// Cf = 0.5 × (WC − RSS₃σ) / (RSS₃σ × (√n − 1)) + 1, and 1 when n ≤ 1 (or RSS₃σ is 0).
double mrssCorrectionFactor(double worstCase, double rss3Sigma, int contributors);

// The methods of a chain whose analysis is given (analyzeChain of the same rows and specification).
StackMethods stackMethods(const Specification& specification, const ChainRows& rows,
                          const ChainAnalysis& analysis);

}  // namespace zelkora
