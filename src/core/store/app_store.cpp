/*
 * Holds the one StoreState and turns each action into the next state through update() with the
 * env. dispatch applies an action and then finish runs its effects: the theme is stored, the
 * remembered entry is written through the RememberingRunner, the resulting notice is applied as
 * its own action, and only then are subscribers of the changed fields told. Construction replays
 * the restored actions before anyone listens. Saves leave through a caller's operation and return
 * as SaveCompleted; every other public method wraps one action.
 */
#include "core/store/app_store.hpp"

#include <utility>

#include "core/store/remembering.hpp"
#include "core/store/update.hpp"

namespace zelkora {

struct AppStore::Impl {
    // env is declared before model, so it is set when initialState reads it; members initialize in
    // declaration order, not in this list's order.
    Impl(std::shared_ptr<KeyValueStore> kv, std::shared_ptr<EntryAsideFolder> aside, Env e)
        : env(std::move(e)), model(initialState(env)), remembering(std::move(kv), std::move(aside)) {}
    Env env;
    StoreState model;
    RememberingRunner remembering;
    // Shared with the Subscription handles, which reach an entry only through a weak pointer and
    // mark it inactive; prune drops inactive ones.
    std::vector<std::shared_ptr<Subscription::Entry>> subscriptions;
    // Lets a save that completes after the store is gone do nothing.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

AppStore::AppStore(std::shared_ptr<KeyValueStore> kv, std::shared_ptr<EntryAsideFolder> aside, Env env)
    : impl_(std::make_unique<Impl>(std::move(kv), std::move(aside), std::move(env))) {
    // Filled by start and by remember, then put into the state by the SetStoreNotice below.
    std::optional<StoreNotice> notice;
    // Nobody listens yet, and what was just read is not written back.
    for (const Action& a : impl_->remembering.start(notice)) apply(a);
    // An entry that cannot be restored is kept aside and replaced now rather than at the first
    // write, so that its notice is there from the first frame instead of appearing under the
    // pointer later, and a start without any action does not keep the same entry again next time.
    if (impl_->remembering.keepsAsideAtStart()) impl_->remembering.remember(impl_->model.app, notice);
    // apply, not dispatch: no effects run and no listener is told during construction.
    apply(act::SetStoreNotice{std::move(notice)});
}

AppStore::~AppStore() = default;

const AppState& AppStore::state() const { return impl_->model.app; }

const DocumentHistory& AppStore::history() const { return impl_->model.history; }

std::uint64_t AppStore::documentGeneration() const { return impl_->model.documentGeneration; }

std::uint64_t AppStore::projectRevision() const { return impl_->model.projectRevision; }

const SimulationFigures* AppStore::currentSimulation() const {
    // The qualified name calls the free function over the model, not this member.
    return zelkora::currentSimulation(impl_->model);
}

Subscription AppStore::subscribe(FieldMask fields, Listener listener) {
    // Pruning here keeps dropped subscriptions from piling up when nothing is ever dispatched.
    prune();
    auto entry = std::make_shared<Subscription::Entry>(Subscription::Entry{fields, std::move(listener)});
    impl_->subscriptions.push_back(entry);
    return Subscription(entry);
}

void AppStore::prune() {
    std::erase_if(impl_->subscriptions, [](const auto& s) { return !s->active; });
}

void Subscription::reset() {
    // The listener itself stays until the store drops the entry: it may be the one running now.
    if (auto entry = entry_.lock()) entry->active = false;
    entry_.reset();
}

Effects AppStore::apply(const Action& action) {
    // update takes the state by value: the model is moved in and replaced by the result, so update
    // must be given nothing that reads impl_->model.
    Updated updated = update(std::move(impl_->model), action, impl_->env);
    impl_->model = std::move(updated.state);
    return std::move(updated.effects);
}

Effects AppStore::dispatch(const Action& action) {
    Effects effects = apply(action);
    // false: the entry is written only when the changed fields or documentTouched call for it.
    finish(effects, false);
    return effects;
}

// After an action: its effects run, the remembered entry is written, and only then are the
// subscribers of the changed fields told.
void AppStore::finish(const Effects& effects, bool rememberNow) {
    Impl& im = *impl_;
    // A local copy, since the notice's own changes are added to it before subscribers are told.
    FieldMask changed = effects.changed;
    // The theme is stored on its own key, apart from the remembered work.
    if (effects.storeTheme) im.remembering.storeTheme(im.model.app.theme);
    // The simulation's reports and the status messages are no part of the remembered work.
    if ((changed & ~(field::Simulation | field::Status)) || effects.documentTouched || rememberNow) {
        // Starts from the notice in force, so remember can keep, replace or clear it.
        std::optional<StoreNotice> notice = im.model.app.storeNotice;
        im.remembering.remember(im.model.app, notice,
                                effects.rowsReplaced ? &*effects.rowsReplaced : nullptr);
        // Applied without finish, so this notice change does not write the entry again.
        changed |= apply(act::SetStoreNotice{std::move(notice)}).changed;
    }
    // Listeners may subscribe, unsubscribe or call actions: walk a copy.
    prune();
    // A copy of the pointers: subscriptions added by a listener are not called this round, and
    // ones reset during the walk are skipped by the active check.
    const auto subs = im.subscriptions;
    for (const auto& s : subs) {
        const FieldMask mine = s->fields & changed;
        // A listener gets only the bits it subscribed to that changed, e.g. fields
        // ChainRows|Header with changed ChainRows|Analysis gives ChainRows.
        if (mine && s->active) s->listener(mine);
    }
}

void AppStore::retryRemembering() {
    Impl& im = *impl_;
    std::optional<StoreNotice> notice = im.model.app.storeNotice;
    // The runner is told whether the work changed since it was last remembered; it returns actions
    // to apply and whether to write now.
    RememberingRunner::Retry retry = im.remembering.retry(im.model.app, im.model.workChanged, notice);
    // The notice goes last so it carries what retry left in it.
    retry.actions.emplace_back(act::SetStoreNotice{std::move(notice)});
    Effects all;
    for (const Action& a : retry.actions) {
        const Effects e = apply(a);
        all.changed |= e.changed;
        // Only the changed fields and documentTouched are gathered from these actions for finish.
        all.documentTouched |= e.documentTouched;
    }
    finish(all, retry.rememberNow);
}

void AppStore::adoptStoredTheme() {
    // Nothing happens when no theme is stored.
    if (auto theme = impl_->remembering.storedTheme()) dispatch(act::ShowStoredTheme{std::move(*theme)});
}

void AppStore::postStatus(std::string key, TranslateParams params) {
    dispatch(act::PostStatus{std::move(key), std::move(params)});
}

void AppStore::dismissStoreNotice() { dispatch(act::SetStoreNotice{std::nullopt}); }

// ---- saving ------------------------------------------------------------------------------------

void AppStore::saveProject(const SaveOperation& op, std::function<void(SaveOutcome)> done) {
    // Both save methods go through startSave; the operation decides where and how the file is
    // written.
    startSave(op, std::move(done));
}

void AppStore::saveProjectAs(const SaveOperation& op, std::function<void(SaveOutcome)> done) {
    startSave(op, std::move(done));
}

void AppStore::startSave(const SaveOperation& op, std::function<void(SaveOutcome)> done) {
    if (!op) {
        // Without an operation the state is untouched and done gets a failure.
        if (done) done(SaveOutcome{SaveOutcome::Kind::Failed, {}, "no save operation", {}});
        return;
    }
    // RequestSave's effect carries the project, path, locale, revision and generation to write;
    // the dereference expects it to be set.
    Effects effects = apply(act::RequestSave{});
    // Shared so that the completion, which may run later, still holds the request.
    auto request = std::make_shared<SaveRequest>(std::move(*effects.save));
    // Weak, so the completion can see whether the store still exists without keeping it alive.
    std::weak_ptr<int> alive = impl_->alive;
    op(request->project, request->path, request->locale,
       [this, request, alive, done = std::move(done)](SaveOutcome outcome) {
           // The state takes the save only when it succeeded and the store still exists; done is
           // called either way.
           if (outcome.kind == SaveOutcome::Kind::Saved && !alive.expired())
               dispatch(act::SaveCompleted{request->project, outcome.path, request->revision,
                                           request->generation});
           if (done) done(std::move(outcome));
       });
}

// ---- the actions, each one intent for the update -----------------------------------------------

void AppStore::setHeader(const HeaderPatch& patch) { dispatch(act::SetHeader{patch}); }
void AppStore::setSpecification(const SpecificationPatch& patch) { dispatch(act::SetSpecification{patch}); }
void AppStore::editGasket(const SpecificationPatch& patch) { dispatch(act::EditGasket{patch}); }
void AppStore::updateChainRow(const std::string& rowId, const ChainRowPatch& patch) {
    dispatch(act::UpdateRow{rowId, patch});
}
void AppStore::editNominal(const std::string& rowId, RowPart part, OptNum value) {
    dispatch(act::EditNominal{rowId, part, value});
}
ToleranceTextError AppStore::editTolerance(const std::string& rowId, RowPart part,
                                           const ToleranceText& text) {
    // The refused error from the update's effects goes back to the field, which can then keep or
    // refuse its text.
    return dispatch(act::EditTolerance{rowId, part, text}).refused;
}
void AppStore::beginToleranceTyping(const std::string& rowId, RowPart part) {
    dispatch(act::BeginToleranceTyping{rowId, part});
}
void AppStore::refuseToleranceTyping(const std::string& rowId) {
    dispatch(act::RefuseToleranceTyping{rowId});
}
void AppStore::switchRowType(const std::string& rowId, ItemType to) {
    dispatch(act::SwitchRowType{rowId, to});
}
void AppStore::addChainRow() { dispatch(act::AddRow{}); }
void AppStore::removeChainRow(const std::string& rowId) { dispatch(act::RemoveRow{rowId}); }
void AppStore::reorderChainRows(int from, int to) { dispatch(act::MoveRow{from, to}); }
void AppStore::insertChainRows(std::size_t at, std::vector<ChainRow> rows) {
    dispatch(act::InsertRows{at, std::move(rows)});
}
void AppStore::removeChainRows(const std::vector<std::string>& rowIds, bool cut) {
    dispatch(act::RemoveRows{rowIds, cut});
}
void AppStore::duplicateChainRows(const std::vector<std::string>& rowIds) {
    dispatch(act::DuplicateRows{rowIds});
}
void AppStore::updateChainRows(const std::vector<std::pair<std::string, ChainRowPatch>>& patches,
                               const char* step) {
    dispatch(act::UpdateRows{patches, step});
}
void AppStore::setDistribution(const std::string& rowId, RowPart part, const PartDistribution& distribution) {
    dispatch(act::SetDistribution{rowId, part, distribution});
}
void AppStore::newSimulationSeed() { dispatch(act::NewSimulationSeed{}); }
void AppStore::simulationStarted(std::uint64_t revision, const std::string& chainId) {
    dispatch(act::SimulationStarted{revision, chainId});
}
void AppStore::simulationProgress(std::uint64_t revision, const std::string& chainId, double progress) {
    dispatch(act::SimulationProgress{revision, chainId, progress});
}
void AppStore::simulationFinished(std::uint64_t revision, const std::string& chainId,
                                  std::shared_ptr<const SimulationFigures> figures) {
    dispatch(act::SimulationFinished{revision, chainId, std::move(figures)});
}

void AppStore::setProjectName(const std::string& name) { dispatch(act::SetProjectName{name}); }
void AppStore::setLengthUnit(LengthUnit unit) { dispatch(act::SetLengthUnit{unit}); }
void AppStore::convertLengths(LengthUnit unit) { dispatch(act::ConvertLengths{unit}); }
void AppStore::selectChain(const std::string& chainId) { dispatch(act::SelectChain{chainId}); }
void AppStore::addToleranceChain() { dispatch(act::AddChain{}); }
void AppStore::removeToleranceChain(const std::string& chainId) { dispatch(act::RemoveChain{chainId}); }
void AppStore::newProject(const std::string& name) { dispatch(act::NewProject{name}); }
void AppStore::loadProject(const std::optional<std::string>& path, const Project& project) {
    dispatch(act::LoadProject{path, project});
}

void AppStore::undo() { dispatch(act::Undo{}); }
void AppStore::redo() { dispatch(act::Redo{}); }
void AppStore::endTypingStep() { dispatch(act::EndTyping{}); }

void AppStore::setActiveView(const std::string& view) { dispatch(act::SetActiveView{view}); }
void AppStore::setActiveHelpTopic(const std::string& topic) { dispatch(act::SetActiveHelpTopic{topic}); }
void AppStore::setLocale(const std::string& locale) { dispatch(act::SetLocale{locale}); }
// Reads the current flag and dispatches its opposite, so each call flips it.
void AppStore::toggleSidebar() { setSidebarVisible(!state().sidebarVisible); }
void AppStore::setSidebarVisible(bool v) { dispatch(act::SetSidebarVisible{v}); }
void AppStore::togglePreview() { setPreviewOpen(!state().previewOpen); }
void AppStore::setPreviewOpen(bool v) { dispatch(act::SetPreviewOpen{v}); }
void AppStore::toggleBottomPanel() { setBottomPanelOpen(!state().bottomPanelOpen); }
void AppStore::setBottomPanelOpen(bool v) { dispatch(act::SetBottomPanelOpen{v}); }
void AppStore::openDialog(Dialog dialog) { dispatch(act::OpenDialog{dialog}); }
void AppStore::closeDialog(Dialog dialog) { dispatch(act::CloseDialog{dialog}); }
void AppStore::resetLayout() { dispatch(act::ResetLayout{}); }
void AppStore::firstWindowShown(int windowWidth) { dispatch(act::FirstWindowShown{windowWidth}); }
void AppStore::setResultsChart(const std::string& chart) { dispatch(act::SetResultsChart{chart}); }
void AppStore::setTheme(const std::string& theme) { dispatch(act::ChooseTheme{theme}); }

void AppStore::setSystemPrefersDark(bool dark) { dispatch(act::SetSystemAppearance{dark}); }

}  // namespace zelkora
