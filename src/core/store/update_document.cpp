// The project as a whole: its name, its chains, another document in its place, saving, the
// history, and the remembered work restored.
#include <algorithm>
#include <utility>

#include "core/model/chain_edit.hpp"
#include "core/model/chain_factory.hpp"
#include "core/model/length_unit.hpp"
#include "core/store/update_rules.hpp"

namespace zelkora::store_rules {

namespace {

// Whether going to that document would change what is shown.
bool wouldChange(const AppState& app, const DocumentSnapshot& document) {
    const Project& a = document.project;
    const Project& b = app.project;
    if (document.activeChainId != app.activeChainId || a.projectName != b.projectName ||
        a.createdAt != b.createdAt || a.version != b.version || a.chains.size() != b.chains.size())
        return true;
    if (document.replacesDocument && document.projectFilePath != app.projectFilePath) return true;
    for (std::size_t i = 0; i < a.chains.size(); ++i)
        if (a.chains[i] != b.chains[i] && !(a.chains[i] && b.chains[i] && *a.chains[i] == *b.chains[i]))
            return true;
    return false;
}

// Goes to the document undo (redo) gives back. A step can end up changing nothing, e.g. typing
// that the field's own undo took back; such a step is passed over, not made to cost the user a
// keystroke that shows nothing.
Effects travel(StoreState& s, bool back) {
    const auto current = [&] {
        return DocumentSnapshot{s.app.project, s.app.activeChainId, false, s.app.projectFilePath};
    };
    while (auto other = back ? s.history.undo(current()) : s.history.redo(current())) {
        if (!wouldChange(s.app, *other)) {
            if (back)
                s.history.dropLastRedo();
            else
                s.history.dropLastUndo();
            continue;
        }
        s.app.project = std::move(other->project);
        if (other->replacesDocument) {
            s.app.projectFilePath = std::move(other->projectFilePath);
            // A save still under way belongs to the other document: it must not name this one's file.
            ++s.documentGeneration;
        }
        // The chains are values this store held, their rows already normalised.
        const std::size_t index = chainIndexOrFirst(s.app.project, other->activeChainId);
        s.app.activeChainId = s.app.project.chains[index]->id;
        refreshAnalysis(s.app);
        return changedDocument(s, DOCUMENT_FIELDS);
    }
    return {};
}

// Another document takes the place of the project.
Effects replaceDocument(StoreState& s, Project project, std::optional<std::string> path) {
    s.app.project = std::move(project);
    s.app.projectFilePath = std::move(path);
    ++s.documentGeneration;
    activate(s.app, 0);
    return changedDocument(s, DOCUMENT_FIELDS);
}

}  // namespace

Effects apply(StoreState& s, const act::SetProjectName& a, const Env& env) {
    if (a.name != s.app.project.projectName) record(s, "history.editProjectSettings", {}, env);
    s.app.project.projectName = a.name;
    s.app.project.updatedAt = env.timestamp();
    return changedDocument(s, field::ProjectName);
}

Effects apply(StoreState& s, const act::SetLengthUnit& a, const Env& env) {
    if (a.unit == s.app.project.lengthUnit) return {};
    record(s, "history.setLengthUnit", {}, env);
    s.app.project.lengthUnit = a.unit;
    s.app.project.updatedAt = env.timestamp();
    return changedDocument(s, field::LengthUnit);
}

Effects apply(StoreState& s, const act::ConvertLengths& a, const Env& env) {
    if (a.unit == s.app.project.lengthUnit) return {};
    record(s, "history.convertLengths", {}, env);
    s.app.project = convertProjectLengths(s.app.project, a.unit);
    s.app.project.updatedAt = env.timestamp();
    activate(s.app, chainIndexOrFirst(s.app.project, s.app.activeChainId));
    return changedDocument(s, field::LengthUnit | field::ChainList | ACTIVE_CHAIN_FIELDS);
}

Effects apply(StoreState& s, const act::SelectChain& a, const Env& env) {
    const auto& chains = s.app.project.chains;
    auto it = std::find_if(chains.begin(), chains.end(),
                           [&](const ChainPtr& c) { return c && c->id == a.chainId; });
    if (it == chains.end()) return {};
    if (a.chainId != s.app.activeChainId) record(s, "history.switchChain", {}, env);
    s.app.project.updatedAt = env.timestamp();
    activate(s.app, static_cast<std::size_t>(it - chains.begin()));
    return changedDocument(s, field::ActiveChainId | ACTIVE_CHAIN_FIELDS);
}

Effects apply(StoreState& s, const act::AddChain&, const Env& env) {
    record(s, "history.addChain", {}, env);
    Project written = s.app.project;
    const std::string interfaceId = std::to_string(written.chains.size() + 1);
    written.chains.push_back(
        std::make_shared<const ToleranceChain>(stamped(createChain(interfaceId, false, s.app.locale), env)));
    written.updatedAt = env.timestamp();
    s.app.project = std::move(written);
    activate(s.app, s.app.project.chains.size() - 1);
    return changedDocument(s, field::ChainList | field::ActiveChainId | ACTIVE_CHAIN_FIELDS);
}

Effects apply(StoreState& s, const act::RemoveChain& a, const Env& env) {
    if (s.app.project.chains.size() <= 1) return {};
    Project written = s.app.project;
    std::erase_if(written.chains, [&](const ChainPtr& c) { return c && c->id == a.chainId; });
    if (written.chains.size() != s.app.project.chains.size()) record(s, "history.removeChain", {}, env);
    written.updatedAt = env.timestamp();
    s.app.project = std::move(written);
    const auto& chains = s.app.project.chains;
    if (std::any_of(chains.begin(), chains.end(),
                    [&](const ChainPtr& c) { return c->id == s.app.activeChainId; }))
        return changedDocument(s, field::ChainList);
    activate(s.app, 0);
    return changedDocument(s, field::ChainList | field::ActiveChainId | ACTIVE_CHAIN_FIELDS);
}

Effects apply(StoreState& s, const act::NewProject& a, const Env& env) {
    record(s, "history.newProject", {}, env, true);
    return replaceDocument(s, newProjectValue(a.name, s.app.locale, env), std::nullopt);
}

Effects apply(StoreState& s, const act::LoadProject& a, const Env& env) {
    Project taken = a.project;
    std::erase(taken.chains, nullptr);
    if (taken.chains.empty()) return {};
    record(s, "history.openProject", {}, env, true);
    return replaceDocument(s, std::move(taken), a.path);
}

Effects apply(StoreState& s, const act::RequestSave&, const Env& env) {
    Project saved = s.app.project;
    saved.updatedAt = env.timestamp();  // only the time of saving is new
    Effects effects;
    effects.save = SaveRequest{std::move(saved), s.app.projectFilePath, s.app.locale, s.projectRevision,
                               s.documentGeneration};
    return effects;
}

// A save that completes: the file now holds the saved project. The path is set unless another
// document (a new or opened project) has taken the place of the saved one meanwhile, since a
// later plain save would then overwrite that file with the other project. The saved project
// replaces the store's only when nothing was edited meanwhile, so no edit made while the save
// waited is lost.
Effects apply(StoreState& s, const act::SaveCompleted& a, const Env&) {
    if (a.generation != s.documentGeneration) return {};
    FieldMask changed = 0;
    if (s.app.projectFilePath != a.path) {
        s.app.projectFilePath = a.path;
        changed |= field::ProjectFilePath;
    }
    // It differs from the store's only in updatedAt, which no view shows: nobody is told.
    if (a.revision == s.projectRevision) s.app.project = a.saved;
    return changedDocument(s, changed);
}

Effects apply(StoreState& s, const act::Undo&, const Env&) { return travel(s, true); }
Effects apply(StoreState& s, const act::Redo&, const Env&) { return travel(s, false); }

Effects apply(StoreState& s, const act::EndTyping&, const Env&) {
    s.history.endTyping();
    return {};
}

Effects apply(StoreState& s, const act::RestoreRemembered& a, const Env&) {
    RememberedState r = a.restored;
    s.app.project = std::move(r.project);
    s.app.locale = std::move(r.locale);
    s.app.projectFilePath = std::move(r.projectFilePath);
    s.app.previewOpen = r.previewOpen;
    s.app.sidebarVisible = r.sidebarVisible;
    s.app.bottomPanelOpen = r.bottomPanelOpen;
    s.layoutRemembered = true;
    s.app.activeView = std::move(r.activeView);
    s.app.activeHelpTopic = std::move(r.activeHelpTopic);
    s.app.resultsChart = std::move(r.resultsChart);
    s.app.layoutBeforeHelp.reset();
    activate(s.app, chainIndexOrFirst(s.app.project, r.activeChainId));
    if (!a.replacesDocument) return {};
    ++s.documentGeneration;  // a save still under way must not name this project's file
    return changedDocument(s, field::All);
}

}  // namespace zelkora::store_rules
