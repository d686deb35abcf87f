// A chain seen part by part: every counted linear row is one part, every paired hole/shaft row two
// (the hole and the shaft). The suggestions change parts, not rows.
#pragma once

#include <cstddef>
#include <vector>

#include "core/model/analyze_chain.hpp"
#include "core/model/drawn_tolerance.hpp"
#include "core/model/records.hpp"
#include "core/model/shaft_hole.hpp"

namespace zelkora {

struct PartFigures {
    std::size_t rowIndex = 0;
    RowPart part = RowPart::Linear;
    double tolerance = 0;    // |± tolerance| as entered (null counts as 0)
    double cp = 1;           // its Cp (null counts as 1)
    double sensitivity = 1;  // how much of its tolerance reaches the gap: 1, or ½ for a fit member
    double variance = 0;     // its own share of the row's variance (no fit clearance)
    double worstCase = 0;    // sensitivity × tolerance
    // How its nominal moves the gap (d gap / d nominal); 0 where it cannot (a centred fit).
    double nominalEffect = 0;
};

// One counted part as a row holds it, before any figure is made of it.
struct CountedPart {
    std::size_t rowIndex;
    RowPart part;
    const OptNum& tolerance;
    const OptNum& cp;
    double sensitivity;    // 1, or ½ for a fit member
    double nominalEffect;  // d gap / d nominal
};

// The one rule of which parts count: calls visit(CountedPart) for each, in row order (hole before
// shaft). Inline, so a caller that only counts makes no list.
template <typename Visit>
void forEachCountedPart(const ChainRows& rows, Visit&& visit) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ChainRow& row = rows[i];
        if (!isCountedRow(row)) continue;
        if (row.itemType == ItemType::Linear) {
            visit(CountedPart{i, RowPart::Linear, row.dimTolerance, row.cp, 1.0,
                              row.direction < 0 ? -1.0 : 1.0});
            continue;
        }
        // Left: the gap gains half of (hole − shaft); right: half of (shaft − hole); centred: nothing.
        const ShaftHoleAlign align = shaftHoleAlignOf(row);
        const double holeEffect = align == ShaftHoleAlign::Left    ? FIT_SENSITIVITY
                                  : align == ShaftHoleAlign::Right ? -FIT_SENSITIVITY
                                                                   : 0.0;
        visit(CountedPart{i, RowPart::Hole, row.holeTolerance, row.holeCp, FIT_SENSITIVITY, holeEffect});
        visit(CountedPart{i, RowPart::Shaft, row.shaftTolerance, row.shaftCp, FIT_SENSITIVITY, -holeEffect});
    }
}

// The counted parts of the rows, in row order (hole before shaft).
std::vector<PartFigures> countedParts(const ChainRows& rows);

// The spread of a centred fit's floating clearance: no tolerance changes it.
double clearanceVariance(const ChainRow& row);

// The limits the chain is judged against: a gasket chain's derived ones, else the typed ones.
struct SpecLimitsInForce {
    LimitValue lower;
    LimitValue upper;
};
SpecLimitsInForce limitsInForce(const Specification& specification);

}  // namespace zelkora
