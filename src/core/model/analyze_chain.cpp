#include "core/model/analyze_chain.hpp"

#include <cmath>

#include "core/model/capability.hpp"
#include "core/model/gasket.hpp"
#include "core/model/shaft_hole.hpp"

namespace zelkora {

namespace {

bool isPairedFit(const ChainRow& row) { return row.holeNominal.has_value() && row.shaftNominal.has_value(); }

// sigma of one fit member: its radial half-tolerance taken as 3 sigma scaled by its Cp.
inline double memberSigma(const OptNum& tolerance, const OptNum& cp) {
    const double half = FIT_SENSITIVITY * std::fabs(tolerance.value_or(0));
    if (half == 0) return 0;
    return half / (3 * cp.value_or(1));
}

inline double clearanceOfPair(double hole, double shaft) {
    const double clearance = hole - shaft;
    return clearance > 0 ? clearance : 0;
}

inline double floatingSigma(double clearance) {
    if (clearance == 0) return 0;
    return clearance / (6 * FIT_CLEARANCE_FACTOR);
}

struct RowFigures {
    double nominal = 0;
    double worstCase = 0;
    double variance = 0;
};

// Everything a row adds to the chain, in one place so the per-row functions and the chain's
// single pass over its rows cannot drift apart.
[[gnu::always_inline]] inline RowFigures figuresOf(const ChainRow& row) {
    RowFigures f;
    if (row.itemType == ItemType::ShaftHole) {
        if (!isPairedFit(row)) return f;
        const double hole = *row.holeNominal;
        const double shaft = *row.shaftNominal;
        const ShaftHoleAlign align = row.shaftHoleAlign.value_or(ShaftHoleAlign::Right);
        if (align == ShaftHoleAlign::Left)
            f.nominal = FIT_SENSITIVITY * (hole - shaft);
        else if (align == ShaftHoleAlign::Right)
            f.nominal = FIT_SENSITIVITY * (shaft - hole);
        f.worstCase = FIT_SENSITIVITY *
                      (std::fabs(row.holeTolerance.value_or(0)) + std::fabs(row.shaftTolerance.value_or(0)));
        const double sigmaHole = memberSigma(row.holeTolerance, row.holeCp);
        const double sigmaShaft = memberSigma(row.shaftTolerance, row.shaftCp);
        const double sigmaFit =
            align == ShaftHoleAlign::Center ? floatingSigma(clearanceOfPair(hole, shaft)) : 0;
        f.variance = sigmaHole * sigmaHole + sigmaShaft * sigmaShaft + sigmaFit * sigmaFit;
        return f;
    }
    if (!row.nominalDim) return f;
    const double sign = row.direction < 0 ? -1 : 1;
    f.nominal = sign * *row.nominalDim;
    f.worstCase = std::fabs(row.dimTolerance.value_or(0));
    if (f.worstCase != 0) {
        const double sigma = f.worstCase / (3 * row.cp.value_or(1));
        f.variance = sigma * sigma;
    }
    return f;
}

}  // namespace

bool isCountedRow(const ChainRow& row) {
    if (row.itemType == ItemType::ShaftHole) return isPairedFit(row);
    return row.nominalDim.has_value();
}

double nominalContribution(const ChainRow& row) { return figuresOf(row).nominal; }

double rowWorstCase(const ChainRow& row) { return figuresOf(row).worstCase; }

double rowVariance(const ChainRow& row) { return figuresOf(row).variance; }

double fitClearance(const ChainRow& row) {
    if (row.itemType != ItemType::ShaftHole || !isPairedFit(row)) return 0;
    return clearanceOfPair(*row.holeNominal, *row.shaftNominal);
}

double fitSigma(const ChainRow& row) {
    if (row.itemType != ItemType::ShaftHole || shaftHoleAlignOf(row) != ShaftHoleAlign::Center) return 0;
    return floatingSigma(fitClearance(row));
}

void analyzeChainInto(const Specification& specification, const ChainRows& chainRows, ChainAnalysis& a) {
    // Entries already in a are overwritten in place.
    std::vector<RowMetrics>& metrics = a.rowMetrics;
    const std::size_t n = chainRows.size();
    metrics.resize(n);

    // Pure arithmetic first, with no calls in the loop, so consecutive rows overlap in the CPU;
    // the shares follow once the total is known.
    double worstCase = 0;
    double varianceSum = 0;
    double absoluteVarianceSum = 0;
    double nominalGap = 0;
    std::size_t infiniteRows = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const RowFigures f = figuresOf(chainRows[i]);
        worstCase += f.worstCase;
        varianceSum += f.variance;
        absoluteVarianceSum += std::fabs(f.variance);
        nominalGap += f.nominal;
        if (std::isinf(f.variance)) ++infiniteRows;
        metrics[i].variance = f.variance;
        metrics[i].stdDeviation = std::sqrt(f.variance);
    }
    const double sigma = std::sqrt(varianceSum);

    for (std::size_t i = 0; i < n; ++i) {
        RowMetrics& m = metrics[i];
        m.effectOnTotal = 0;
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

    const DefectRate rate = defectRate(specification.lowerLimit, specification.upperLimit, a.mean, sigma);
    a.ppmBelow = rate.ppmBelow;
    a.ppmAbove = rate.ppmAbove;
    a.ppmTotal = rate.ppmTotal;
    a.yieldPct = rate.yieldPct;

    a.sigmaTotal = sigma;
}

ChainAnalysis analyzeChain(const Specification& specification, const ChainRows& chainRows) {
    ChainAnalysis a;
    analyzeChainInto(specification, chainRows, a);
    return a;
}

ChainAnalysis analyzeChain(const ChainContent& content) {
    return analyzeChain(content.specification, content.chainRows);
}

ChainAnalysis analyzeChain(const ToleranceChain& chain) {
    return analyzeChain(chain.specification, chain.chainRows);
}

}  // namespace zelkora
