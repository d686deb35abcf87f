// The stack-up of one chain: nominal gap, worst case, per-row variance, RSS, then capability and
// gasket figures. Pure functions; every sum runs in row order from 0 and nothing is rounded.
#pragma once

#include <vector>

#include "core/model/records.hpp"

namespace zelkora {

// A hole/shaft fit enters radially: half the diametral offset and half the tolerances.
inline constexpr double FIT_SENSITIVITY = 0.5;
// The floating clearance's sigma is clearance / (6 × 0.58); kept at 0.58, not 1/√3.
inline constexpr double FIT_CLEARANCE_FACTOR = 0.58;

// A linear row counts when it has a nominal; a hole/shaft row when both nominals are numbers.
bool isCountedRow(const ChainRow& row);
// Signed contribution to the nominal gap (0 for rows that do not count and for centred fits).
double nominalContribution(const ChainRow& row);
// Worst-case contribution, >= 0.
double rowWorstCase(const ChainRow& row);
// Variance contribution in mm², >= 0; +∞ for a toleranced row with a Cp of 0.
double rowVariance(const ChainRow& row);
// Diametral clearance of a paired fit (hole − shaft when positive), else 0.
double fitClearance(const ChainRow& row);
// Sigma of the floating clearance of a centred fit, else 0.
double fitSigma(const ChainRow& row);

ChainAnalysis analyzeChain(const Specification& specification, const ChainRows& chainRows);
ChainAnalysis analyzeChain(const ChainContent& content);
ChainAnalysis analyzeChain(const ToleranceChain& chain);
// The same analysis written over an existing one, reusing its row entries' storage: a caller that
// keeps its analysis and recomputes it on every edit allocates nothing once the row count settles.
void analyzeChainInto(const Specification& specification, const ChainRows& chainRows,
                      ChainAnalysis& analysis);

}  // namespace zelkora
