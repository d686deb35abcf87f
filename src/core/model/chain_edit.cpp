#include "core/model/chain_edit.hpp"

#include <cmath>
#include <memory>

#include "core/model/chain_factory.hpp"
#include "core/model/drawn_tolerance.hpp"
#include "core/model/ids.hpp"

namespace zelkora {

namespace {

template <class T>
void take(T& field, const std::optional<T>& value) {
    if (value) field = *value;
}

}  // namespace

void applyPatch(ChainHeader& h, const HeaderPatch& p) {
    take(h.projectName, p.projectName);
    take(h.responsibleDesigners, p.responsibleDesigners);
    take(h.date, p.date);
    take(h.calculatedInterface, p.calculatedInterface);
    take(h.axis, p.axis);
    take(h.interfaceId, p.interfaceId);
    take(h.documentCode, p.documentCode);
    take(h.version, p.version);
    take(h.notes, p.notes);
}

void applyPatch(Specification& s, const SpecificationPatch& p) {
    take(s.lowerLimit, p.lowerLimit);
    take(s.upperLimit, p.upperLimit);
    take(s.gasketNominalGap, p.gasketNominalGap);
    take(s.gasketTolerance, p.gasketTolerance);
    take(s.stackUpVariation, p.stackUpVariation);
    take(s.gasketMinCompressionPct, p.gasketMinCompressionPct);
    take(s.gasketMaxCompressionPct, p.gasketMaxCompressionPct);
    take(s.objectiveType, p.objectiveType);
    take(s.targetCpk, p.targetCpk);
}

void applyPatch(ChainRow& r, const ChainRowPatch& p) {
    take(r.itemType, p.itemType);
    take(r.no, p.no);
    take(r.partCode, p.partCode);
    take(r.description, p.description);
    take(r.shaftPartCode, p.shaftPartCode);
    take(r.shaftDescription, p.shaftDescription);
    take(r.nominalDim, p.nominalDim);
    take(r.dimTolerance, p.dimTolerance);
    take(r.direction, p.direction);
    take(r.cp, p.cp);
    take(r.holeNominal, p.holeNominal);
    take(r.holeTolerance, p.holeTolerance);
    take(r.holeCp, p.holeCp);
    take(r.shaftNominal, p.shaftNominal);
    take(r.shaftTolerance, p.shaftTolerance);
    take(r.shaftCp, p.shaftCp);
    take(r.shaftHoleAlign, p.shaftHoleAlign);
    take(r.shaftHoleOrder, p.shaftHoleOrder);
    take(r.drawn, p.drawn);
    take(r.holeDrawn, p.holeDrawn);
    take(r.shaftDrawn, p.shaftDrawn);
    dropStaleDrawnForms(r);
}

ChainRow normalizeRow(const ChainRow& row) {
    ChainRow r = row;
    auto finite = [](const OptNum& v) { return v && std::isfinite(*v) ? v : std::nullopt; };
    if (!std::isfinite(r.direction)) r.direction = 1;
    const OptNum cp = finite(row.cp);
    r.cp = cp.value_or(1.0);
    r.holeCp = finite(row.holeCp).value_or(cp.value_or(1.0));
    r.shaftCp = finite(row.shaftCp).value_or(cp.value_or(1.0));
    for (OptNum* field : {&r.no, &r.nominalDim, &r.dimTolerance, &r.holeNominal, &r.holeTolerance,
                          &r.shaftNominal, &r.shaftTolerance}) {
        *field = finite(*field);
    }
    if (r.itemType == ItemType::ShaftHole) {
        r.shaftHoleAlign = row.shaftHoleAlign.value_or(ShaftHoleAlign::Right);
        r.shaftHoleOrder = row.shaftHoleOrder.value_or(ShaftHoleOrder::HoleFirst);
    } else {
        r.shaftHoleAlign.reset();
        r.shaftHoleOrder.reset();
    }
    dropStaleDrawnForms(r);
    return r;
}

ChainRowPatch rowTypeChange(const ChainRow& row, ItemType to) {
    ChainRowPatch p;
    p.itemType = to;
    if (to == ItemType::Linear) {
        p.holeNominal = OptNum{};
        p.holeTolerance = OptNum{};
        p.holeCp = OptNum{};
        p.shaftNominal = OptNum{};
        p.shaftTolerance = OptNum{};
        p.shaftCp = OptNum{};
        p.shaftHoleAlign = std::optional<ShaftHoleAlign>{};
        p.shaftHoleOrder = std::optional<ShaftHoleOrder>{};
    } else {
        p.nominalDim = OptNum{};
        p.dimTolerance = OptNum{};
        p.holeCp = row.holeCp.has_value() ? row.holeCp : OptNum{1.0};
        p.shaftCp = row.shaftCp.has_value() ? row.shaftCp : OptNum{1.0};
        p.shaftHoleAlign = row.shaftHoleAlign.value_or(NEW_FIT_ALIGN);
        p.shaftHoleOrder = row.shaftHoleOrder.value_or(NEW_FIT_ORDER);
    }
    return p;
}

bool rowsAreNormal(const ChainRows& rows) {
    for (const ChainRow& row : rows)
        if (!(normalizeRow(row) == row)) return false;
    return true;
}

ChainContent extractChainContent(const ToleranceChain& chain) {
    ChainContent content{chain.header, chain.specification, {}};
    content.chainRows.reserve(chain.chainRows.size());
    for (const ChainRow& row : chain.chainRows) content.chainRows.push_back(normalizeRow(row));
    return content;
}

std::size_t chainIndexOrFirst(const Project& project, const std::string& chainId) {
    for (std::size_t i = 0; i < project.chains.size(); ++i)
        if (project.chains[i] && project.chains[i]->id == chainId) return i;
    return 0;
}

}  // namespace zelkora
