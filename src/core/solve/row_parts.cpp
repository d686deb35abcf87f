/*
 * Turns counted rows into per-part figures and gives the limits a chain is judged against.
 * countedParts leaves the choice and order of parts to forEachCountedPart, and figuresOf converts
 * each one into tolerance, Cp, worst case and variance.
 */
#include "core/solve/row_parts.hpp"

#include <cmath>

#include "core/model/gasket.hpp"

namespace zelkora {

namespace {

PartFigures figuresOf(const CountedPart& counted) {
    PartFigures f;
    f.rowIndex = counted.rowIndex;
    f.part = counted.part;
    f.tolerance = std::fabs(counted.tolerance.value_or(0));
    f.cp = counted.cp.value_or(1);
    f.sensitivity = counted.sensitivity;
    f.worstCase = counted.sensitivity * f.tolerance;
    // A part with no worst case keeps a variance of 0.
    if (f.worstCase != 0) {
        // As the analysis computes it: the half-width taken as 3σ, scaled by the Cp.
        const double sigma = f.worstCase / (3 * f.cp);
        // A linear part with T 0.03 and Cp 1 has worst case 0.03, σ 0.01 and variance 1e-4.
        f.variance = sigma * sigma;
    }
    f.nominalEffect = counted.nominalEffect;
    return f;
}

}  // namespace

std::vector<PartFigures> countedParts(const ChainRows& rows) {
    std::vector<PartFigures> parts;
    // One slot per row; a fit row adds two parts, so the vector may still grow.
    parts.reserve(rows.size());
    forEachCountedPart(rows, [&parts](const CountedPart& counted) { parts.push_back(figuresOf(counted)); });
    return parts;
}

double clearanceVariance(const ChainRow& row) {
    const double s = fitSigma(row);
    return s * s;
}

SpecLimitsInForce limitsInForce(const Specification& specification) {
    if (specification.objectiveType == ObjectiveType::GasketCompression) {
        // A gasket-compression chain is judged against limits derived from the compression, not
        // the typed ones.
        const SpecLimits derived = limitsFromCompression(specification);
        return {derived.lower, derived.upper};
    }
    return {specification.lowerLimit, specification.upperLimit};
}

}  // namespace zelkora
