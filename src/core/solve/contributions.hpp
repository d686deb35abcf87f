// Each counted row's share of the chain's variance and of its worst case, largest first: what the
// contributions chart draws.
#pragma once

#include <cstddef>
#include <vector>

#include "core/model/records.hpp"

namespace zelkora {

struct RowContribution {
    std::size_t rowIndex = 0;
    double varianceShare = 0;   // the row's effectOnTotal
    double worstCaseShare = 0;  // rowWorstCase / worstCaseTolerance (0 when that is 0)
    double variance = 0;
    double worstCase = 0;
};

// Counted rows sorted by variance share, then worst-case share, then row order.
std::vector<RowContribution> rowContributions(const ChainRows& rows, const ChainAnalysis& analysis);

}  // namespace zelkora
