/*
 * Builds the row patches that carry out a suggestion: one part given a new tolerance or a moved
 * nominal, or every counted part's tolerance scaled. A part with drawn deviations keeps its drawn
 * fields, so both deviations are recomputed, rounded to 12 decimals and stripped of their
 * tolerance class, and setDrawnOrPlain writes the plain form when they come out symmetric.
 * scalePatches gathers both members of a fit into their row's single patch.
 */
#include "core/solve/suggestion_patches.hpp"

#include <cmath>

namespace zelkora {

namespace {

// A drawn form as the row's standard fields take it, or the plain form where it is symmetric.
void setDrawnOrPlain(ChainRowPatch& p, RowPart part, const DrawnTolerance& d) {
    // The comparison is exact; it holds because the callers round both deviations the same way, so
    // a centre of 0 with tolerance 0.05 gives +0.05 and −0.05 exactly.
    if (d.upperDeviation == -d.lowerDeviation) {
        patchPart(p, part, d.nominal, d.upperDeviation, std::nullopt);
        return;
    }
    patchDrawn(p, part, d);
}

}  // namespace

double roundDownTo(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // The 1e-6 is in scaled units: 0.3 at 4 decimals may scale to 2999.99999… in binary, which
    // would floor to 0.2999 without it and to 0.3 with it.
    return std::floor(v * scale + 1e-6) / scale;
}

double roundTo(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

ChainRowPatch tolerancePatch(const ChainRow& row, RowPart part, double tolerance) {
    ChainRowPatch p;
    const auto& drawn = drawnOf(row, part);
    if (!drawn) {
        patchPart(p, part, nominalOf(row, part), tolerance, std::nullopt);
        return p;
    }
    DrawnTolerance d = *drawn;
    // The centre is the mean offset of the zone: +0.10/−0.02 has centre 0.04, and tolerance 0.03
    // then gives +0.07/+0.01.
    const double centre = (d.upperDeviation + d.lowerDeviation) / 2;
    d.upperDeviation = roundTo(centre + tolerance, 12);
    d.lowerDeviation = roundTo(centre - tolerance, 12);
    d.toleranceClass.clear();
    setDrawnOrPlain(p, part, d);
    return p;
}

ChainRowPatch nominalShiftPatch(const ChainRow& row, RowPart part, double delta) {
    ChainRowPatch p;
    const auto& drawn = drawnOf(row, part);
    const OptNum& nominal = nominalOf(row, part);
    if (!drawn) {
        // A missing nominal stays missing, and the part keeps its current tolerance.
        patchPart(p, part, nominal ? OptNum(*nominal + delta) : nominal, toleranceOf(row, part),
                  std::nullopt);
        return p;
    }
    DrawnTolerance d = *drawn;
    d.upperDeviation = roundTo(d.upperDeviation + delta, 12);
    d.lowerDeviation = roundTo(d.lowerDeviation + delta, 12);
    d.toleranceClass.clear();
    setDrawnOrPlain(p, part, d);
    return p;
}

RowPatches scalePatches(const ChainRows& rows, double factor, int decimals) {
    RowPatches out;
    for (const PartFigures& part : countedParts(rows)) {
        // A part of tolerance 0 gets no patch, so its row may be absent from the result.
        if (part.tolerance == 0) continue;
        const ChainRow& row = rows[part.rowIndex];
        const ChainRowPatch p =
            tolerancePatch(row, part.part, roundDownTo(part.tolerance * factor, decimals));
        if (!out.empty() && out.back().first == row.id) {
            // The second member of a fit: one patch per row, both members in it.
            ChainRowPatch& both = out.back().second;
            if (part.part == RowPart::Shaft) {
                both.shaftNominal = p.shaftNominal;
                both.shaftTolerance = p.shaftTolerance;
                both.shaftDrawn = p.shaftDrawn;
            }
            continue;
        }
        out.emplace_back(row.id, p);
    }
    return out;
}

}  // namespace zelkora
