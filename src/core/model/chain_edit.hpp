// Editing a chain in memory: partial records that replace only the fields they hold, the rules a
// row obeys once it is in memory.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/model/records.hpp"

namespace zelkora {

// Partial records for the edit actions: only the fields that hold a value are replaced.
struct HeaderPatch {
    std::optional<std::string> projectName, responsibleDesigners, date, calculatedInterface, axis,
        interfaceId, documentCode, version, notes;
};

struct SpecificationPatch {
    std::optional<LimitValue> lowerLimit, upperLimit;
    std::optional<OptNum> gasketNominalGap, gasketTolerance, stackUpVariation, gasketMinCompressionPct,
        gasketMaxCompressionPct;
    std::optional<ObjectiveType> objectiveType;
    std::optional<OptNum> targetCpk;
};

struct ChainRowPatch {
    std::optional<ItemType> itemType;
    std::optional<OptNum> no;
    std::optional<std::string> partCode, description, shaftPartCode, shaftDescription;
    std::optional<OptNum> nominalDim, dimTolerance;
    std::optional<double> direction;
    std::optional<OptNum> cp, holeNominal, holeTolerance, holeCp, shaftNominal, shaftTolerance, shaftCp;
    std::optional<std::optional<ShaftHoleAlign>> shaftHoleAlign;  // {nullopt} inside removes the key
    std::optional<std::optional<ShaftHoleOrder>> shaftHoleOrder;
    // Drawn forms; {nullopt} inside removes one. A drawn form that no longer agrees with its
    // standard fields after the patch is dropped (drawn_tolerance.hpp builds patches that agree).
    std::optional<std::optional<DrawnTolerance>> drawn, holeDrawn, shaftDrawn;
};

void applyPatch(ChainHeader& h, const HeaderPatch& p);
void applyPatch(Specification& s, const SpecificationPatch& p);
void applyPatch(ChainRow& r, const ChainRowPatch& p);

// A row in memory brought to the rules a read row obeys: a null Cp becomes 1, a null hole or shaft
// Cp the row's Cp (or 1), a non-finite number is empty (a non-finite direction 1), a hole/shaft row
// gets its effective alignment and order, a linear row loses them; a drawn form that does not agree
// with its standard fields is dropped.
ChainRow normalizeRow(const ChainRow& row);

// The change that switches a row to another kind: the other kind's fields are cleared, a fit gets
// its Cps (the row's, else 1), alignment (else centred) and order (else hole first).
ChainRowPatch rowTypeChange(const ChainRow& row, ItemType to);

// Whether every row is already in the form normalizeRow gives (as the reader and the store keep
// them): such rows can be read where they are instead of copied.
bool rowsAreNormal(const ChainRows& rows);

// A chain's content with its rows normalised.
ChainContent extractChainContent(const ToleranceChain& chain);

// The index of the chain with that id, else 0 (the first, or none in an empty project).
std::size_t chainIndexOrFirst(const Project& project, const std::string& chainId);

}  // namespace zelkora
