#include "core/model/analyze_chain.hpp"

#include <cmath>

#include "core/model/capability.hpp"
#include "core/model/gasket.hpp"
#include "core/model/shaft_hole.hpp"

namespace zelkora {

namespace {

bool isPairedFit(const ChainRow& row) { return row.holeNominal.has_value() && row.shaftNominal.has_value(); }

// sigma of one fit member: its radial half-tolerance taken as 3 sigma scaled by its Cp.
double memberSigma(const OptNum& tolerance, const OptNum& cp) {
    const double half = FIT_SENSITIVITY * std::fabs(tolerance.value_or(0));
    if (half == 0) return 0;
    return half / (3 * cp.value_or(1));
}

}  // namespace

bool isCountedRow(const ChainRow& row) {
    if (row.itemType == ItemType::ShaftHole) return isPairedFit(row);
    return row.nominalDim.has_value();
}

double nominalContribution(const ChainRow& row) {
    if (row.itemType == ItemType::ShaftHole) {
        if (!isPairedFit(row)) return 0;
        switch (shaftHoleAlignOf(row)) {
            case ShaftHoleAlign::Left: return FIT_SENSITIVITY * (*row.holeNominal - *row.shaftNominal);
            case ShaftHoleAlign::Right: return FIT_SENSITIVITY * (*row.shaftNominal - *row.holeNominal);
            case ShaftHoleAlign::Center: return 0;
        }
        return 0;
    }
    if (!row.nominalDim) return 0;
    const double sign = row.direction < 0 ? -1 : 1;
    return sign * *row.nominalDim;
}

double rowWorstCase(const ChainRow& row) {
    if (row.itemType == ItemType::ShaftHole) {
        if (!isPairedFit(row)) return 0;
        return FIT_SENSITIVITY * (std::fabs(row.holeTolerance.value_or(0)) + std::fabs(row.shaftTolerance.value_or(0)));
    }
    if (!row.nominalDim) return 0;
    return std::fabs(row.dimTolerance.value_or(0));
}

double fitClearance(const ChainRow& row) {
    if (row.itemType != ItemType::ShaftHole || !isPairedFit(row)) return 0;
    const double clearance = *row.holeNominal - *row.shaftNominal;
    return clearance > 0 ? clearance : 0;
}

double fitSigma(const ChainRow& row) {
    if (row.itemType != ItemType::ShaftHole || shaftHoleAlignOf(row) != ShaftHoleAlign::Center) return 0;
    const double clearance = fitClearance(row);
    if (clearance == 0) return 0;
    return clearance / (6 * FIT_CLEARANCE_FACTOR);
}

double rowVariance(const ChainRow& row) {
    if (row.itemType == ItemType::ShaftHole) {
        if (!isPairedFit(row)) return 0;
        const double hole = memberSigma(row.holeTolerance, row.holeCp);
        const double shaft = memberSigma(row.shaftTolerance, row.shaftCp);
        const double fit = fitSigma(row);
        return hole * hole + shaft * shaft + fit * fit;
    }
    const double w = rowWorstCase(row);
    if (w == 0) return 0;
    const double sigma = w / (3 * row.cp.value_or(1));
    return sigma * sigma;
}

ChainAnalysis analyzeChain(const Specification& specification, const std::vector<ChainRow>& chainRows) {
    ChainAnalysis a;
    a.rowMetrics.resize(chainRows.size());

    double worstCase = 0;
    double varianceSum = 0;
    double absoluteVarianceSum = 0;
    double nominalGap = 0;
    std::size_t infiniteRows = 0;
    for (std::size_t i = 0; i < chainRows.size(); ++i) {
        const ChainRow& row = chainRows[i];
        const double variance = rowVariance(row);
        worstCase += rowWorstCase(row);
        varianceSum += variance;
        absoluteVarianceSum += std::fabs(variance);
        nominalGap += nominalContribution(row);
        if (std::isinf(variance)) ++infiniteRows;
        RowMetrics& m = a.rowMetrics[i];
        m.id = row.id;
        m.variance = variance;
        m.stdDeviation = std::sqrt(variance);
    }
    const double sigma = std::sqrt(varianceSum);

    for (RowMetrics& m : a.rowMetrics) {
        if (absoluteVarianceSum == 0 || m.variance == 0) continue;
        if (infiniteRows > 0) {
            // An unbounded variance takes the whole total; the finite rows' share is nil, and
            // rows that are all unbounded split it evenly rather than giving ∞/∞.
            m.effectOnTotal = std::isinf(m.variance) ? 1.0 / static_cast<double>(infiniteRows) : 0.0;
        } else {
            m.effectOnTotal = m.variance / absoluteVarianceSum;
        }
    }

    a.worstCaseTolerance = worstCase;
    a.rssTolerance = sigma;
    a.nominalGap = nominalGap;
    a.mean = nominalGap;

    a.targetCpk = effectiveTargetCpk(specification);
    a.cp = computeCp(specification.lowerLimit, specification.upperLimit, sigma);
    a.cpk = computeCpk(specification.lowerLimit, specification.upperLimit, a.mean, sigma);
    a.analysisOutcome = chainVerdict(specification, a.cpk, a.targetCpk, a.mean, sigma, worstCase);

    const CompressionFigures figures = compressionFigures(specification, a.mean, worstCase);
    a.gasketCompressionMinPct = figures.minPct;
    a.gasketCompressionMidPct = figures.midPct;
    a.gasketCompressionMaxPct = figures.maxPct;

    a.sigmaTotal = sigma;
    return a;
}

ChainAnalysis analyzeChain(const ChainContent& content) {
    return analyzeChain(content.specification, content.chainRows);
}

ChainAnalysis analyzeChain(const ToleranceChain& chain) { return analyzeChain(chain.specification, chain.chainRows); }

}  // namespace zelkora
