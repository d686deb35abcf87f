// A chain's rows as the random terms of its result: what the simulation draws and what the exact
// rate convolves.
#pragma once

#include <vector>

#include "core/model/records.hpp"
#include "core/simulation/part_law.hpp"

namespace zelkora {

// One counted row that is drawn on its own: a linear row of another kind than plain normal, or a
// hole/shaft fit (its parts are drawn, so its interference can be counted).
struct PlanTerm {
    std::size_t rowIndex = 0;
    bool fit = false;
    ShaftHoleAlign align = ShaftHoleAlign::Right;
    double sign = 1;  // linear: the direction
    PartLaw part;     // linear
    PartLaw hole, shaft;
    double reference = 0;  // the row's nominal contribution; sums run about it for accuracy
};

struct ChainPlan {
    double constant = 0;  // rows that add a fixed value (no tolerance)
    // Plain normal linear rows, drawn together as one normal (a sum of normals is normal).
    double normalMean = 0;
    double normalVariance = 0;
    std::vector<std::size_t> normalRows;
    std::vector<PlanTerm> terms;
    bool drawable = true;  // false when a normal part has an unbounded σ (Cp 0)
    bool hasMeasured = false;

    double reference() const;  // the sum of every nominal contribution
};

// The plan refers to the rows' measurements: the rows must outlive it.
ChainPlan planChain(const ChainRows& rows);

// The contribution of a fit to the result for drawn hole and shaft sizes, and for the centred
// fit a uniform u in [0, 1) that places the shaft in its clearance.
inline double fitContribution(ShaftHoleAlign align, double hole, double shaft, double u) {
    if (align == ShaftHoleAlign::Left) return 0.5 * (hole - shaft);
    if (align == ShaftHoleAlign::Right) return 0.5 * (shaft - hole);
    const double clearance = hole > shaft ? hole - shaft : 0.0;
    return (u - 0.5) * clearance;
}

}  // namespace zelkora
