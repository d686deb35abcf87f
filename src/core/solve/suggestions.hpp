// What to change when a chain misses its target: the shift that centres the mean, the one factor
// on every tolerance that reaches the target Cpk, and per part the largest tolerance that reaches
// the target Cpk or keeps the worst case inside the limits, each with its reason when none exists.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "core/model/records.hpp"
#include "core/solve/row_parts.hpp"

namespace zelkora {

// Why a suggestion has no figure.
enum class SolveReason {
    None,
    MissingLimit,      // the chain lacks a limit on one side
    MeanOutside,       // the mean lies on or outside a limit: centre it first
    OthersTooWide,     // the other parts alone take more than is allowed
    NoSpread,          // no tolerance to scale (σ of the tolerances is 0)
    UnboundedSpread,   // a toleranced part has a Cp of 0: σ is unbounded
    ClearanceTooWide,  // a floating fit's clearance alone takes more than is allowed
    InvalidCp,         // the part's Cp is 0 or not a number
    CannotShift,       // the part does not move the mean (a centred fit)
};

struct Solved {
    NumberOrNA value;
    SolveReason reason = SolveReason::None;
    bool has() const { return value.isNumber(); }
};

struct PartSuggestion {
    PartFigures figures;
    double varianceShare = 0;      // its variance over the chain's total
    Solved toleranceForTarget;     // the largest symmetric tolerance reaching the target Cpk
    Solved toleranceForWorstCase;  // the largest with which μ ± worst case stays inside the limits
};

struct ChainSuggestions {
    double mean = 0;
    double sigma = 0;
    double worstCase = 0;
    NumberOrNA cpk;
    double targetCpk = 1.5;
    NumberOrNA allowedSigma;  // min(USL − μ, μ − LSL) / (3 × target)
    Solved centreShift;       // (LSL + USL)/2 − μ
    NumberOrNA centredCpk;    // the Cpk once centred: Cp
    Solved scaleFactor;       // the factor on every tolerance that gives the target Cpk
    std::vector<PartSuggestion> parts;
    // The index in parts of the largest contributor whose nominal moves the mean.
    std::optional<std::size_t> largestShiftable;
    bool reachesTarget() const { return cpk.isNumber() && cpk.number() >= targetCpk; }
};

// From the analysis of these rows, where the caller has one (the store keeps the active chain's).
ChainSuggestions suggestChain(const Specification& specification, const ChainRows& rows,
                              const ChainAnalysis& analysis);
ChainSuggestions suggestChain(const Specification& specification, const ChainRows& rows);

// The nominal change of one part that moves the mean by shift (NA: the part cannot move it).
Solved partNominalShift(const PartFigures& part, double shift);

}  // namespace zelkora
