#include "core/model/gasket.hpp"

namespace zelkora {

SpecLimits limitsFromCompression(const OptNum& nominal, const OptNum& minCompressionPct,
                                 const OptNum& maxCompressionPct, const OptNum& tolerance) {
    if (!nominal) return {NumberOrNA::na(), NumberOrNA::na()};
    const double n = *nominal;
    const double t = tolerance.value_or(0);
    SpecLimits limits;
    // The thickest gasket at the least compression leaves the largest allowed gap, the thinnest
    // at the greatest compression the smallest.
    if (minCompressionPct) limits.upper = (n + t) * (1 - *minCompressionPct / 100);
    if (maxCompressionPct) limits.lower = (n - t) * (1 - *maxCompressionPct / 100);
    return limits;
}

SpecLimits limitsFromCompression(const Specification& s) {
    return limitsFromCompression(s.gasketNominalGap, s.gasketMinCompressionPct, s.gasketMaxCompressionPct,
                                 s.gasketTolerance);
}

NumberOrNA compressionPct(const OptNum& nominal, const OptNum& gap, const OptNum& reference) {
    if (!nominal || *nominal == 0 || !gap || !reference || *reference == 0) return NumberOrNA::na();
    return 100 - *gap / *reference * 100;
}

CompressionFigures compressionFigures(const Specification& specification, double mean, double worstCase) {
    if (specification.objectiveType != ObjectiveType::GasketCompression) return {};
    // The gasket's nominal thickness is both the squeezed part and the reference; its tolerance
    // does not enter these figures.
    const OptNum& n = specification.gasketNominalGap;
    return {compressionPct(n, mean + worstCase, n), compressionPct(n, mean, n),
            compressionPct(n, mean - worstCase, n)};
}

}  // namespace zelkora
