// Edits of the active chain: each copies the chain, changes the copy by the model's rules and puts
// it in the chain's place in the project, as one step of the history when the content changed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/model/chain_edit.hpp"
#include "core/model/gasket.hpp"
#include "core/store/update_rules.hpp"

namespace zelkora::store_rules {

namespace {

// A step's name and, for a typed value, the field it is typed in (keystrokes there form one step).
struct StepName {
    const char* key;
    const char* typedField = nullptr;
};

StepName rowEditStep(const ChainRowPatch& p) {
    if (p.itemType) return {"history.switchRowType"};
    if (p.shaftHoleOrder) return {"history.swapHoleShaft"};
    if (p.shaftHoleAlign) return {"history.alignHoleShaft"};
    if (p.direction) return {"history.switchDirection"};
    if (p.no) return {"history.editNo", "no"};
    if (p.partCode) return {"history.editPart", "partCode"};
    if (p.shaftPartCode) return {"history.editPart", "shaftPartCode"};
    if (p.description) return {"history.editDescription", "description"};
    if (p.shaftDescription) return {"history.editDescription", "shaftDescription"};
    if (p.nominalDim) return {"history.editNominal", "nominalDim"};
    if (p.holeNominal) return {"history.editNominal", "holeNominal"};
    if (p.shaftNominal) return {"history.editNominal", "shaftNominal"};
    if (p.dimTolerance) return {"history.editTolerance", "dimTolerance"};
    if (p.holeTolerance) return {"history.editTolerance", "holeTolerance"};
    if (p.shaftTolerance) return {"history.editTolerance", "shaftTolerance"};
    if (p.cp) return {"history.editCp", "cp"};
    if (p.holeCp) return {"history.editCp", "holeCp"};
    if (p.shaftCp) return {"history.editCp", "shaftCp"};
    return {"history.editRow"};
}

StepName specificationStep(const SpecificationPatch& p) {
    if (p.objectiveType) return {"history.switchObjective"};
    if (p.lowerLimit) return {"history.editLowerLimit", "lowerLimit"};
    if (p.upperLimit) return {"history.editUpperLimit", "upperLimit"};
    if (p.targetCpk) return {"history.editTargetCpk", "targetCpk"};
    if (p.gasketNominalGap) return {"history.editGasket", "gasketNominalGap"};
    if (p.gasketTolerance) return {"history.editGasket", "gasketTolerance"};
    if (p.stackUpVariation) return {"history.editGasket", "stackUpVariation"};
    if (p.gasketMinCompressionPct) return {"history.editGasket", "gasketMinCompressionPct"};
    if (p.gasketMaxCompressionPct) return {"history.editGasket", "gasketMaxCompressionPct"};
    return {"history.editSpecification"};
}

// Every edit of the active chain ends here: the edited value takes the chain's place in the
// project. An edit that changed the content is a step of the history. An edit that changed only
// the rows at onlyRows (ascending) compares just those, and says which they were.
Effects replaceActive(StoreState& s, ToleranceChain edited, FieldMask fields, const char* step,
                      std::string typingKey, const Env& env,
                      const std::vector<std::size_t>* onlyRows = nullptr) {
    const std::size_t index = chainIndexOrFirst(s.app.project, s.app.activeChainId);
    const ChainPtr before = s.app.project.chains[index];
    bool changed = false;
    if (onlyRows) {
        for (std::size_t i : *onlyRows) changed = changed || !(before->chainRows[i] == edited.chainRows[i]);
    } else {
        changed = !(*before == edited);
    }
    if (changed) record(s, step, std::move(typingKey), env);
    Project written = s.app.project;
    written.chains[index] = std::make_shared<const ToleranceChain>(std::move(edited));
    written.updatedAt = env.timestamp();
    s.app.project = std::move(written);
    refreshAnalysis(s.app);
    Effects effects = changedDocument(s, fields | field::Analysis);
    if (onlyRows) effects.rowsReplaced = RowsReplaced{before, s.app.project.chains[index], *onlyRows};
    return effects;
}

ToleranceChain activeCopy(const StoreState& s) { return activeChain(s.app); }

// Numbers the rows by their place, changing only the rows whose number differs.
void numberInOrder(ChainRows& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].no != static_cast<double>(i + 1)) rows.edit(i).no = static_cast<double>(i + 1);
}

const ChainRow* findRow(const StoreState& s, const std::string& rowId) {
    for (const ChainRow& r : activeRows(s.app))
        if (r.id == rowId) return &r;
    return nullptr;
}

// The step is named after the field the user typed in (typed), not the limits that follow from it.
Effects specificationEdit(StoreState& s, const SpecificationPatch& patch, const SpecificationPatch& typed,
                          const Env& env) {
    ToleranceChain chain = activeCopy(s);
    applyPatch(chain.specification, patch);
    const StepName step = specificationStep(typed);
    return replaceActive(s, std::move(chain), field::Specification, step.key,
                         step.typedField ? std::string("specification:") + step.typedField : std::string(),
                         env);
}

}  // namespace

Effects apply(StoreState& s, const act::SetHeader& a, const Env& env) {
    ToleranceChain chain = activeCopy(s);
    applyPatch(chain.header, a.patch);
    return replaceActive(s, std::move(chain), field::Header, "history.editChainHeader", {}, env);
}

Effects apply(StoreState& s, const act::SetSpecification& a, const Env& env) {
    return specificationEdit(s, a.patch, a.patch, env);
}

// The limits that the gasket figures give go with every change of them.
Effects apply(StoreState& s, const act::EditGasket& a, const Env& env) {
    Specification after = activeSpecification(s.app);
    applyPatch(after, a.patch);
    const SpecLimits limits = limitsFromCompression(after);
    SpecificationPatch patch = a.patch;
    patch.lowerLimit = limits.lower;
    patch.upperLimit = limits.upper;
    return specificationEdit(s, patch, a.patch, env);
}

Effects apply(StoreState& s, const act::UpdateRow& a, const Env& env) {
    ToleranceChain chain = activeCopy(s);
    std::vector<std::size_t> patched;
    for (std::size_t i = 0; i < chain.chainRows.size(); ++i) {
        if (chain.chainRows[i].id != a.rowId) continue;
        applyPatch(chain.chainRows.edit(i), a.patch);
        patched.push_back(i);
    }
    const StepName step = rowEditStep(a.patch);
    return replaceActive(s, std::move(chain), field::ChainRows, step.key,
                         step.typedField ? "row:" + a.rowId + ':' + step.typedField : std::string(), env,
                         &patched);
}

Effects apply(StoreState& s, const act::EditNominal& a, const Env& env) {
    const ChainRow* row = findRow(s, a.rowId);
    if (!row) return {};
    // On a drawn part the value is the drawn nominal; the patch keeps both forms in step.
    return apply(s, act::UpdateRow{a.rowId, nominalEdit(*row, a.part, a.value)}, env);
}

Effects apply(StoreState& s, const act::EditTolerance& a, const Env& env) {
    const ChainRow* row = findRow(s, a.rowId);
    if (!row) return {};
    auto edit = toleranceEdit(*row, a.part, a.text, s.app.project.lengthUnit);
    if (const auto* error = std::get_if<ToleranceTextError>(&edit)) {
        Effects refused;
        refused.refused = *error;
        return refused;
    }
    return apply(s, act::UpdateRow{a.rowId, std::move(std::get<ChainRowPatch>(edit))}, env);
}

Effects apply(StoreState& s, const act::BeginToleranceTyping& a, const Env&) {
    if (const ChainRow* row = findRow(s, a.rowId))
        s.typingStart = act::UpdateRow{a.rowId, partPatch(*row, a.part)};
    return {};
}

Effects apply(StoreState& s, const act::RefuseToleranceTyping& a, const Env& env) {
    if (!s.typingStart || s.typingStart->rowId != a.rowId) return {};
    return apply(s, *s.typingStart, env);
}

Effects apply(StoreState& s, const act::SwitchRowType& a, const Env& env) {
    const ChainRow* row = findRow(s, a.rowId);
    if (!row) return {};
    return apply(s, act::UpdateRow{a.rowId, rowTypeChange(*row, a.to)}, env);
}

Effects apply(StoreState& s, const act::AddRow&, const Env& env) {
    if (roomForRows(s.app) == 0) return {};
    ToleranceChain chain = activeCopy(s);
    ChainRow row;
    row.id = env.newId();
    row.no = static_cast<double>(chain.chainRows.size() + 1);
    chain.chainRows.push_back(std::move(row));
    return replaceActive(s, std::move(chain), field::ChainRows, "history.addRow", {}, env);
}

Effects apply(StoreState& s, const act::RemoveRow& a, const Env& env) {
    ToleranceChain chain = activeCopy(s);
    chain.chainRows.eraseIf([&](const ChainRow& r) { return r.id == a.rowId; });
    return replaceActive(s, std::move(chain), field::ChainRows, "history.removeRow", {}, env);
}

Effects apply(StoreState& s, const act::MoveRow& a, const Env& env) {
    const int n = static_cast<int>(activeRows(s.app).size());
    // Positions outside the list leave it as it is, as moving nothing would.
    if (a.from == a.to || a.from < 0 || a.from >= n || a.to < 0 || a.to >= n) return {};
    ToleranceChain chain = activeCopy(s);
    chain.chainRows.move(static_cast<std::size_t>(a.from), static_cast<std::size_t>(a.to));
    numberInOrder(chain.chainRows);
    return replaceActive(s, std::move(chain), field::ChainRows, "history.moveRow", {}, env);
}

Effects apply(StoreState& s, const act::InsertRows& a, const Env& env) {
    if (a.rows.empty() || a.rows.size() > roomForRows(s.app)) return {};
    ToleranceChain chain = activeCopy(s);
    const std::size_t at = std::min(a.at, chain.chainRows.size());
    std::vector<ChainRow> rows;
    rows.reserve(a.rows.size());
    for (const ChainRow& given : a.rows) {
        ChainRow row = normalizeRow(given);
        row.id = env.newId();
        rows.push_back(std::move(row));
    }
    chain.chainRows.insert(at, std::move(rows));
    // Pasted rows bring the numbers of the chain they came from: the chain is numbered afresh, as
    // after a move.
    numberInOrder(chain.chainRows);
    return replaceActive(s, std::move(chain), field::ChainRows, "history.pasteRows", {}, env);
}

Effects apply(StoreState& s, const act::RemoveRows& a, const Env& env) {
    const std::set<std::string> ids(a.rowIds.begin(), a.rowIds.end());
    ToleranceChain chain = activeCopy(s);
    const std::size_t before = chain.chainRows.size();
    chain.chainRows.eraseIf([&](const ChainRow& r) { return ids.count(r.id) > 0; });
    if (chain.chainRows.size() == before) return {};
    return replaceActive(s, std::move(chain), field::ChainRows,
                         a.cut ? "history.cutRows" : "history.removeRows", {}, env);
}

// The copies go after the last of the rows and are numbered on from the row count, as added rows are.
Effects apply(StoreState& s, const act::DuplicateRows& a, const Env& env) {
    const std::set<std::string> ids(a.rowIds.begin(), a.rowIds.end());
    ToleranceChain chain = activeCopy(s);
    const ChainRows& rows = chain.chainRows;
    std::vector<ChainRow> copies;
    std::size_t at = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!ids.count(rows[i].id)) continue;
        copies.push_back(rows[i]);
        at = i + 1;
    }
    if (copies.empty() || copies.size() > roomForRows(s.app)) return {};
    double no = static_cast<double>(rows.size());
    for (ChainRow& c : copies) {
        c.id = env.newId();
        c.no = ++no;
    }
    chain.chainRows.insert(at, std::move(copies));
    return replaceActive(s, std::move(chain), field::ChainRows, "history.duplicateRows", {}, env);
}

Effects apply(StoreState& s, const act::UpdateRows& a, const Env& env) {
    if (a.patches.empty()) return {};
    ToleranceChain chain = activeCopy(s);
    for (std::size_t i = 0; i < chain.chainRows.size(); ++i)
        for (const auto& [id, patch] : a.patches)
            if (chain.chainRows[i].id == id) applyPatch(chain.chainRows.edit(i), patch);
    return replaceActive(s, std::move(chain), field::ChainRows, a.step, {}, env);
}

}  // namespace zelkora::store_rules

namespace zelkora::store_rules {

namespace {

PartDistribution& distributionOf(ChainRow& row, RowPart part) {
    switch (part) {
        case RowPart::Hole:
            return row.holeDistribution;
        case RowPart::Shaft:
            return row.shaftDistribution;
        case RowPart::Linear:
            break;
    }
    return row.distribution;
}

const char* partName(RowPart part) {
    return part == RowPart::Hole ? "hole" : part == RowPart::Shaft ? "shaft" : "linear";
}

}  // namespace

// Kinds are chosen, shifts typed: keystrokes in one part's shift are one step, as in a field.
Effects apply(StoreState& s, const act::SetDistribution& a, const Env& env) {
    PartDistribution given = a.distribution;
    if (!std::isfinite(given.meanShift)) given.meanShift = 0;
    given.meanShift = std::clamp(given.meanShift, -MAX_MEAN_SHIFT, MAX_MEAN_SHIFT);
    const std::size_t n = given.measurementCount();
    if (n > MAX_MEASUREMENTS || (given.kind == DistributionKind::Measured && n < MIN_MEASUREMENTS)) return {};
    ToleranceChain chain = activeCopy(s);
    for (std::size_t i = 0; i < chain.chainRows.size(); ++i) {
        const ChainRow& row = chain.chainRows[i];
        if (row.id != a.rowId) continue;
        if ((row.itemType == ItemType::Linear) != (a.part == RowPart::Linear)) return {};
        PartDistribution& d = distributionOf(chain.chainRows.edit(i), a.part);
        const bool shiftOnly = d.kind == given.kind && d.measurements == given.measurements;
        d = std::move(given);
        return replaceActive(
            s, std::move(chain), field::ChainRows, "history.editDistribution",
            shiftOnly ? "row:" + a.rowId + ':' + partName(a.part) + ":meanShift" : std::string(), env);
    }
    return {};
}

// A fresh seed from the env; without one, the old seed stirred (a test's env gives none).
Effects apply(StoreState& s, const act::NewSimulationSeed&, const Env& env) {
    ToleranceChain chain = activeCopy(s);
    std::uint64_t seed = env.newSeed ? env.newSeed() : chain.specification.simulationSeed;
    if (!env.newSeed || seed == chain.specification.simulationSeed) {
        std::uint64_t z = seed + 0x9E3779B97F4A7C15ULL;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        seed = z ^ (z >> 31);
    }
    chain.specification.simulationSeed = seed;
    return replaceActive(s, std::move(chain), field::Specification, "history.newSeed", {}, env);
}

}  // namespace zelkora::store_rules
