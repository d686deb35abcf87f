/*
 * Builds one RowContribution for each counted row from the analysis's per-row metrics and the
 * row's worst case, then orders the list largest first. Rows are read only while both rows and
 * analysis.rowMetrics have an entry, so extra rows beyond the metrics are left out.
 */
#include "core/solve/contributions.hpp"

#include <algorithm>

#include "core/model/analyze_chain.hpp"

namespace zelkora {

std::vector<RowContribution> rowContributions(const ChainRows& rows, const ChainAnalysis& analysis) {
    std::vector<RowContribution> out;
    const double wc = analysis.worstCaseTolerance;
    for (std::size_t i = 0; i < rows.size() && i < analysis.rowMetrics.size(); ++i) {
        if (!isCountedRow(rows[i])) continue;
        RowContribution c;
        c.rowIndex = i;
        c.varianceShare = analysis.rowMetrics[i].effectOnTotal;
        c.variance = analysis.rowMetrics[i].variance;
        c.worstCase = rowWorstCase(rows[i]);
        // A zero chain worst case gives every row a share of 0 and no division.
        c.worstCaseShare = wc > 0 ? c.worstCase / wc : 0;
        out.push_back(c);
    }
    // stable_sort keeps row order among rows equal on both shares.
    std::stable_sort(out.begin(), out.end(), [](const RowContribution& a, const RowContribution& b) {
        if (a.varianceShare != b.varianceShare) return a.varianceShare > b.varianceShare;
        return a.worstCaseShare > b.worstCaseShare;
    });
    return out;
}

}  // namespace zelkora
