// The intents the views send to the store, as values: update() (update.hpp) turns one of them and
// the state before it into the state after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/model/chain_edit.hpp"
#include "core/model/drawn_tolerance.hpp"
#include "core/model/records.hpp"
#include "core/persistence/remembered_state.hpp"
#include "core/store/app_state.hpp"

namespace zelkora {

namespace act {

// Edits of the active chain.
struct SetHeader {
    HeaderPatch patch;
};
struct SetSpecification {
    SpecificationPatch patch;
};
// A gasket field typed: the limits that follow from the gasket figures change with it.
struct EditGasket {
    SpecificationPatch patch;
};
struct UpdateRow {
    std::string rowId;
    ChainRowPatch patch;
};
// A nominal typed in a part of a row: on a drawn part it is the drawn nominal.
struct EditNominal {
    std::string rowId;
    RowPart part;
    OptNum value;
};
// A tolerance typed in a part of a row; text that cannot be taken leaves the row as it is.
struct EditTolerance {
    std::string rowId;
    RowPart part;
    ToleranceText text;
};
// Typing a tolerance begins: the part as it stands is what a refused text gives back.
struct BeginToleranceTyping {
    std::string rowId;
    RowPart part;
};
// The tolerance field gave up its text: the part goes back to how it was when the typing began.
struct RefuseToleranceTyping {
    std::string rowId;
};
struct SwitchRowType {
    std::string rowId;
    ItemType to;
};
struct AddRow {};
struct RemoveRow {
    std::string rowId;
};
struct MoveRow {
    int from;
    int to;
};
// New rows (they get fresh ids) before position `at`, clamped to the list, as one step.
struct InsertRows {
    std::size_t at;
    std::vector<ChainRow> rows;
};
// The rows with these ids go, as one step (a cut names its step as one).
struct RemoveRows {
    std::vector<std::string> rowIds;
    bool cut = false;
};
// A copy of the rows with these ids after the last of them, as one step.
struct DuplicateRows {
    std::vector<std::string> rowIds;
};
// Several rows changed together (a suggestion carried out), as one step named by the catalogue key.
struct UpdateRows {
    std::vector<std::pair<std::string, ChainRowPatch>> patches;
    const char* step;
};

// A part's distribution chosen, its shift typed or its measurements given. A shift outside
// [−1, 1] is held at the nearer end; a measured part without 10 to 100,000 values is not taken.
struct SetDistribution {
    std::string rowId;
    RowPart part;
    PartDistribution distribution;
};
// Another seed for the active chain's simulation (from the env), as one step.
struct NewSimulationSeed {};

// The simulation runner: a run for the revision and chain began, went on, or finished. A report
// for a revision or chain that is no longer the active one's is dropped.
struct SimulationStarted {
    std::uint64_t revision;
    std::string chainId;
};
struct SimulationProgress {
    std::uint64_t revision;
    std::string chainId;
    double progress;
};
struct SimulationFinished {
    std::uint64_t revision;
    std::string chainId;
    std::shared_ptr<const SimulationFigures> figures;  // none: the run was cancelled
};

// Project and chains.
struct SetProjectName {
    std::string name;
};
// The unit the project's lengths are read in; no number changes.
struct SetLengthUnit {
    LengthUnit unit;
};
// Every length of the project into the unit, and the unit set, as one step.
struct ConvertLengths {
    LengthUnit unit;
};
struct SelectChain {
    std::string chainId;
};
struct AddChain {};
struct RemoveChain {
    std::string chainId;
};
struct NewProject {
    std::string name;
};
struct LoadProject {
    std::optional<std::string> path;
    Project project;
};
// A save is asked for: the effect carries the project to write.
struct RequestSave {};
// A save completed (see update.cpp for when it takes the saved project and the path).
struct SaveCompleted {
    Project saved;
    std::string path;
    std::uint64_t revision;
    std::uint64_t generation;
};

// History.
struct Undo {};
struct Redo {};
struct EndTyping {};

// View and layout.
struct SetActiveView {
    std::string view;
};
struct SetActiveHelpTopic {
    std::string topic;
};
struct SetLocale {
    std::string locale;
};
struct SetSidebarVisible {
    bool visible;
};
struct SetPreviewOpen {
    bool open;
};
struct SetBottomPanelOpen {
    bool open;
};
struct OpenDialog {
    Dialog dialog;
};
// Closes that dialog if it is the one open (a dialog closing late leaves another's place alone).
struct CloseDialog {
    Dialog dialog;
};
struct ResetLayout {};
// The window is first shown, this wide: a narrow first window without a remembered layout starts
// with the explorer collapsed, so that the table has the room.
struct FirstWindowShown {
    int windowWidth;
};
inline constexpr int NARROW_WINDOW_WIDTH = 1024;  // narrower than this a window is narrow
// The chart the results show; a name other than the two charts' is ignored.
struct SetResultsChart {
    std::string chart;
};
// The user chose a theme (it is stored under its key); a theme read from the store is only shown.
struct ChooseTheme {
    std::string theme;
};
struct ShowStoredTheme {
    std::string theme;
};
// The operating system's appearance, at start and whenever it changes.
struct SetSystemAppearance {
    bool prefersDark;
};
// Something finished that the user is told of briefly: a catalogue key and its arguments.
struct PostStatus {
    std::string key;
    TranslateParams params;
};

// From the remembering runner: the remembered work restored, a notice shown or taken away.
struct RestoreRemembered {
    RememberedState restored;
    bool replacesDocument;  // restored later than at start: a save under way belongs to another document
};
struct SetStoreNotice {
    std::optional<StoreNotice> notice;
};

}  // namespace act

using Action = std::variant<
    act::SetHeader, act::SetSpecification, act::EditGasket, act::UpdateRow, act::EditNominal,
    act::EditTolerance, act::BeginToleranceTyping, act::RefuseToleranceTyping, act::SwitchRowType,
    act::AddRow, act::RemoveRow, act::MoveRow, act::InsertRows, act::RemoveRows, act::DuplicateRows,
    act::UpdateRows, act::SetDistribution, act::NewSimulationSeed, act::SimulationStarted,
    act::SimulationProgress, act::SimulationFinished, act::SetLengthUnit, act::ConvertLengths,
    act::SetProjectName, act::SelectChain, act::AddChain, act::RemoveChain, act::NewProject, act::LoadProject,
    act::RequestSave, act::SaveCompleted, act::Undo, act::Redo, act::EndTyping, act::SetActiveView,
    act::SetActiveHelpTopic, act::SetLocale, act::SetSidebarVisible, act::SetPreviewOpen,
    act::SetBottomPanelOpen, act::OpenDialog, act::CloseDialog, act::ResetLayout, act::FirstWindowShown,
    act::SetResultsChart, act::ChooseTheme, act::ShowStoredTheme, act::SetSystemAppearance, act::PostStatus,
    act::RestoreRemembered, act::SetStoreNotice>;

}  // namespace zelkora
