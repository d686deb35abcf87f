/*
 * Turns an action into the next store state and its effects. systemEnv wires the real clocks and
 * ids into Env. The store_rules helpers here (stamping, activating, recording history, marking
 * changes) are shared by the apply overloads, which update dispatches to by the action's type.
 * Chains are shared const values, so a chain counts as changed when its pointer changes.
 */
#include "core/store/update.hpp"

#include <random>
#include <utility>

#include "core/model/analyze_chain.hpp"
#include "core/model/chain_edit.hpp"
#include "core/model/chain_factory.hpp"
#include "core/model/clock.hpp"
#include "core/model/ids.hpp"
#include "core/persistence/project_file.hpp"
#include "core/store/update_rules.hpp"

namespace zelkora {

Env systemEnv() {
    const auto randomSeed = [] {
        std::random_device device;
        // Two draws are joined into one 64-bit seed: the first is shifted into the high half and
        // the second is XORed into the low bits.
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    };
    return Env{steadyClockMs, nowTimestamp, todayUtcDate, newId, randomSeed};
}

// Falls back to the first chain when no id matches, and to a static empty chain when the list is
// empty or its first entry is null.
const ToleranceChain& activeChain(const AppState& s) {
    static const ToleranceChain none;
    const auto& chains = s.project.chains;
    for (const ChainPtr& c : chains)
        if (c && c->id == s.activeChainId) return *c;
    return !chains.empty() && chains.front() ? *chains.front() : none;
}

std::size_t roomForRows(const AppState& s) {
    std::size_t rows = 0;
    for (const ChainPtr& c : s.project.chains)
        if (c) rows += c->chainRows.size();
    // The room is counted over all chains, and it is zero once the total reaches the limit, so the
    // unsigned subtraction cannot wrap.
    return rows < MAX_FILE_ROWS ? MAX_FILE_ROWS - rows : 0;
}

namespace store_rules {

// Gives the chain and each of its rows a fresh id and today's date, so a copied or created chain
// never shares ids.
ToleranceChain stamped(ToleranceChain chain, const Env& env) {
    chain.id = env.newId();
    chain.header.date = env.todayDate();
    chain.chainRows.editEach([&](ChainRow& row) { row.id = env.newId(); });
    return chain;
}

Project newProjectValue(const std::string& name, const std::string& locale, const Env& env) {
    Project project = createProject(name, true, locale);
    project.chains[0] = std::make_shared<const ToleranceChain>(stamped(*project.chains[0], env));
    project.createdAt = env.timestamp();
    project.updatedAt = project.createdAt;
    return project;
}

void refreshAnalysis(AppState& app) {
    const ChainPtr& active = app.project.chains[chainIndexOrFirst(app.project, app.activeChainId)];
    // This compares pointers, not contents. A replaced chain is always a new pointer, so the
    // analysis is recomputed only when the active chain really changed.
    if (active == app.analysedChain) return;
    app.analysis = analyzeChain(active->specification, active->chainRows);
    app.analysedChain = active;
}

void activate(AppState& app, std::size_t index) {
    const ChainPtr& chain = app.project.chains[index];
    ChainContent content = extractChainContent(*chain);
    // The pointer is kept when the rows are already normalised, so refreshAnalysis can skip the
    // work.
    if (content.chainRows != chain->chainRows) {
        ToleranceChain normalized{chain->id, std::move(content.header), content.specification,
                                  std::move(content.chainRows)};
        app.project.chains[index] = std::make_shared<const ToleranceChain>(std::move(normalized));
    }
    app.activeChainId = app.project.chains[index]->id;
    refreshAnalysis(app);
}

void record(StoreState& s, const char* step, std::string typingKey, const Env& env, bool replacesDocument) {
    // The snapshot holds the state before the edit, so this must run before the state is changed.
    DocumentSnapshot before{s.app.project, s.app.activeChainId, replacesDocument, s.app.projectFilePath};
    s.history.record(std::move(before), step, std::move(typingKey), env.nowMs());
}

Effects changedDocument(StoreState& s, FieldMask changed) {
    if (changed & field::Project) ++s.projectRevision;
    if (changed & (field::Project | field::ProjectFilePath)) s.workChanged = true;
    Effects effects;
    effects.changed = changed;
    effects.documentTouched = true;
    return effects;
}

}  // namespace store_rules

StoreState initialState(const Env& env) {
    StoreState s;
    s.app.project = store_rules::newProjectValue("", LOCALE_EN_US, env);
    store_rules::activate(s.app, 0);
    return s;
}

Updated update(StoreState state, const Action& action, const Env& env) {
    Effects effects = std::visit([&](const auto& a) { return store_rules::apply(state, a, env); }, action);
    // Another chain or document shown: a typing begun before it has nothing to go back to.
    if (effects.changed & field::ActiveChainId) state.typingStart.reset();
    return Updated{std::move(state), std::move(effects)};
}

}  // namespace zelkora
