// AppStore: the single state container of the interface. Every view reads its data from here and
// changes it only through the actions. Each action is one intent handed to update() (update.hpp),
// which gives the new state and its effects; the store runs the effects, has the remembering
// runner write the remembered subset, and then tells the subscribers of the changed fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/model/chain_edit.hpp"
#include "core/model/drawn_tolerance.hpp"
#include "core/model/records.hpp"
#include "core/store/actions.hpp"
#include "core/store/app_state.hpp"
#include "core/store/document_history.hpp"
#include "core/store/subscription.hpp"
#include "core/store/update.hpp"

namespace zelkora {

class EntryAsideFolder;
class KeyValueStore;

struct SaveOutcome {
    enum class Kind { Saved, Cancelled, Failed };
    Kind kind = Kind::Cancelled;
    std::string path;     // with Saved
    std::string message;  // with Failed: the reason, for the log
    std::string reason;   // with Failed: the reason in the interface's language, for the user
};

// The save workflow: writes the project to the known path or asks for one, then calls done exactly
// once, possibly later from the event loop.
using SaveOperation = std::function<void(const Project& project, const std::optional<std::string>& path,
                                         const std::string& locale, std::function<void(SaveOutcome)> done)>;

class AppStore {
public:
    // Builds the default project and, when a key/value store is given, restores the remembered state
    // from it; every change is written back there. Without one nothing is remembered. An entry that
    // cannot be restored, or that another running copy wrote since this one last read it, is kept
    // in aside before it is replaced (without a folder for that it is replaced).
    // The env gives the clocks and ids (tests give fixed ones).
    explicit AppStore(std::shared_ptr<KeyValueStore> kv = nullptr,
                      std::shared_ptr<EntryAsideFolder> aside = nullptr, Env env = systemEnv());
    ~AppStore();
    AppStore(const AppStore&) = delete;
    AppStore& operator=(const AppStore&) = delete;

    const AppState& state() const;

    // Subscribers are called after an action's change is complete, with the changed fields that
    // they asked for, for as long as the returned subscription lives.
    using Listener = std::function<void(FieldMask changed)>;
    [[nodiscard]] Subscription subscribe(FieldMask fields, Listener listener);

    // Edits of the active chain.
    void setHeader(const HeaderPatch& patch);
    void setSpecification(const SpecificationPatch& patch);
    // A gasket field: the limits that the gasket figures give change with it.
    void editGasket(const SpecificationPatch& patch);
    void updateChainRow(const std::string& rowId, const ChainRowPatch& patch);
    // Typed into a part of a row. A tolerance text that cannot be taken changes nothing; why not
    // is returned. Typing a tolerance begins and may be refused, which gives the part back.
    void editNominal(const std::string& rowId, RowPart part, OptNum value);
    ToleranceTextError editTolerance(const std::string& rowId, RowPart part, const ToleranceText& text);
    void beginToleranceTyping(const std::string& rowId, RowPart part);
    void refuseToleranceTyping(const std::string& rowId);
    void switchRowType(const std::string& rowId, ItemType to);
    void addChainRow();
    void removeChainRow(const std::string& rowId);
    void reorderChainRows(int from, int to);
    // Puts rows (new ones: they get fresh ids) before position `at` (clamped to the list), as one step.
    void insertChainRows(std::size_t at, std::vector<ChainRow> rows);
    // Removes the rows with these ids as one step (a cut names its step as one).
    void removeChainRows(const std::vector<std::string>& rowIds, bool cut = false);
    // Puts a copy of the rows with these ids after the last of them, as one step; the copies are
    // numbered on from the row count, as added rows are.
    void duplicateChainRows(const std::vector<std::string>& rowIds);
    // Several rows changed together (a suggestion carried out), as one step named by the catalogue key.
    void updateChainRows(const std::vector<std::pair<std::string, ChainRowPatch>>& patches, const char* step);
    // A part's distribution (see act::SetDistribution); another seed for the chain's simulation.
    void setDistribution(const std::string& rowId, RowPart part, const PartDistribution& distribution);
    void newSimulationSeed();

    // The simulation runner's reports (act::SimulationStarted and the two after it).
    void simulationStarted(std::uint64_t revision, const std::string& chainId);
    void simulationProgress(std::uint64_t revision, const std::string& chainId, double progress);
    void simulationFinished(std::uint64_t revision, const std::string& chainId,
                            std::shared_ptr<const SimulationFigures> figures);
    // The active chain's simulation figures when they belong to the project as it is now, else none.
    const SimulationFigures* currentSimulation() const;
    // Counts the changes of the project value: a simulation belongs to one.
    std::uint64_t projectRevision() const;

    // Project and chains.
    void setProjectName(const std::string& name);
    // The unit the project's lengths are read in; no number changes.
    void setLengthUnit(LengthUnit unit);
    // Every length of the project into the unit, and the unit set, as one step.
    void convertLengths(LengthUnit unit);
    void selectChain(const std::string& chainId);
    void addToleranceChain();
    void removeToleranceChain(const std::string& chainId);
    void newProject(const std::string& name);
    void loadProject(const std::optional<std::string>& path, const Project& project);
    void saveProject(const SaveOperation& op, std::function<void(SaveOutcome)> done = {});
    void saveProjectAs(const SaveOperation& op, std::function<void(SaveOutcome)> done = {});

    // View and layout.
    void setActiveView(const std::string& view);
    void setActiveHelpTopic(const std::string& topic);
    void setLocale(const std::string& locale);
    void toggleSidebar();
    void setSidebarVisible(bool v);
    void togglePreview();
    void setPreviewOpen(bool v);
    void toggleBottomPanel();
    void setBottomPanelOpen(bool v);
    // Which chart the results show ("distribution" or "contributions"; anything else is ignored).
    void setResultsChart(const std::string& chart);
    // Every workspace dialog opens and closes through these; the dialog host shows what is open.
    void openDialog(Dialog dialog);
    void closeDialog(Dialog dialog);
    void resetLayout();
    // The main window is shown for the first time, this wide.
    void firstWindowShown(int windowWidth);
    // The chosen colour theme, stored at once under its own key.
    void setTheme(const std::string& theme);
    // Takes the theme stored under that key again (another running copy chose one).
    void adoptStoredTheme();
    // The operating system's appearance changed (or is first known); "system" follows it.
    void setSystemPrefersDark(bool dark);
    // Tells the user briefly that something finished: the catalogue key of the text, its arguments.
    void postStatus(std::string key, TranslateParams params = {});

    // Undo and redo over the document's changes (not over view, layout or language). The step names
    // are catalogue keys ("history.editNominal"); a change of them comes with a change of the
    // project, its file or the active chain.
    bool canUndo() const { return history().canUndo(); }
    bool canRedo() const { return history().canRedo(); }
    std::string undoStepName() const { return history().undoLabel(); }
    std::string redoStepName() const { return history().redoLabel(); }
    void undo();
    void redo();
    // Ends the typing in a field: the next keystroke is a step of its own.
    void endTypingStep();
    const DocumentHistory& history() const;
    // Counts the times another document took the place of the one shown (a new or opened project,
    // or the undo of one): a view that compares with the document as it was opened starts afresh.
    std::uint64_t documentGeneration() const;

    // The remembered state, from a timer: a store locked at start is read once it is free (its work
    // restored when nothing was edited meanwhile, else kept aside), and a write that failed while
    // the store was locked, or an entry that could not be kept aside, is tried again.
    void retryRemembering();
    void dismissStoreNotice();

private:
    struct Impl;
    // Runs one action through the update and keeps the state it gives.
    Effects apply(const Action& action);
    Effects dispatch(const Action& action);
    void finish(const Effects& effects, bool rememberNow);
    void prune();
    void startSave(const SaveOperation& op, std::function<void(SaveOutcome)> done);

    std::unique_ptr<Impl> impl_;
};

}  // namespace zelkora
