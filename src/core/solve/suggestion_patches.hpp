// The row edits that carry out a suggestion. Figures are rounded to the shown precision so the
// table holds what the panel showed; tolerances round down, so the rounding never misses the target.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/model/chain_edit.hpp"
#include "core/solve/row_parts.hpp"

namespace zelkora {

// Decimals of the suggested figures, as the results show lengths.
inline constexpr int SUGGESTION_DECIMALS = 4;

// v rounded down to that many decimals; a value a hair below a step (binary noise) stays on it.
double roundDownTo(double v, int decimals);
// v rounded to the nearest step of that many decimals.
double roundTo(double v, int decimals);

// One part given a new symmetric tolerance. A drawn part keeps its drawn mean and nominal: its
// deviations become mean offset ± tolerance (its tolerance class goes, as the zone is no longer the
// class's); deviations that end up equal and opposite are the plain symmetric form.
ChainRowPatch tolerancePatch(const ChainRow& row, RowPart part, double tolerance);
// One part's nominal moved by delta. A drawn part keeps its drawn nominal and moves both deviations.
ChainRowPatch nominalShiftPatch(const ChainRow& row, RowPart part, double delta);

using RowPatches = std::vector<std::pair<std::string, ChainRowPatch>>;

// Every counted part's tolerance times factor, rounded down to the shown decimals.
RowPatches scalePatches(const ChainRows& rows, double factor, int decimals = SUGGESTION_DECIMALS);

}  // namespace zelkora
