// The gasket objective: limits derived from an allowed compression range, and the compression
// that the chain's worst-case and nominal gaps give.
#pragma once

#include "core/model/records.hpp"

namespace zelkora {

struct SpecLimits {
    LimitValue lower;
    LimitValue upper;
    friend bool operator==(const SpecLimits&, const SpecLimits&) = default;
};

// Upper = (N + t)(1 − least/100), lower = (N − t)(1 − greatest/100); NA where an input is missing.
SpecLimits limitsFromCompression(const OptNum& nominal, const OptNum& minCompressionPct,
                                 const OptNum& maxCompressionPct, const OptNum& tolerance);
// Convenience: the limits from a specification's four gasket fields.
SpecLimits limitsFromCompression(const Specification& specification);

// 100 − gap / reference × 100; NA when N or the reference is missing or 0, or the gap is missing.
NumberOrNA compressionPct(const OptNum& nominal, const OptNum& gap, const OptNum& reference);

struct CompressionFigures {
    NumberOrNA minPct;  // at the largest worst-case gap
    NumberOrNA midPct;  // at the nominal gap
    NumberOrNA maxPct;  // at the smallest worst-case gap
    friend bool operator==(const CompressionFigures&, const CompressionFigures&) = default;
};

// All NA unless the specification is in gasket mode.
CompressionFigures compressionFigures(const Specification& specification, double mean, double worstCase);

}  // namespace zelkora
