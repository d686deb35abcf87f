// The state the views draw: the project (the only copy of the document), the active chain's id,
// the analysis of that chain, and the view's own fields. Bits name its fields for change notices.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/i18n/translate.hpp"
#include "core/model/records.hpp"
#include "core/simulation/exact_rate.hpp"
#include "core/simulation/monte_carlo.hpp"
#include "core/store/subscription.hpp"

namespace zelkora {

struct LayoutSnapshot {
    bool sidebarVisible = true;
    bool previewOpen = true;
    friend bool operator==(const LayoutSnapshot&, const LayoutSnapshot&) = default;
};

inline constexpr const char* VIEW_EXPLORER = "explorer";
inline constexpr const char* VIEW_HELP = "help";
inline constexpr const char* RESULTS_CHART_DISTRIBUTION = "distribution";
inline constexpr const char* RESULTS_CHART_CONTRIBUTIONS = "contributions";

// The workspace's dialogs. One at a time is open: each covers the whole window.
enum class Dialog : std::uint8_t { None, ChainHeader, ProjectSettings, NewProject, ProjectSummary, About };

// What the user is told about the remembered state, once per kind and run, without a question.
struct StoreNotice {
    enum class Kind {
        DamagedEntryKept,    // the remembered entry could not be restored; kept as path
        OtherCopyEntryKept,  // another running copy's entry was about to be replaced; kept as path
        StoreLocked,         // the local store is locked by another program; retrying
        LockedEntryKept,     // the store is free again; its entry was kept as path, this run's work is
                             // remembered
        RememberedRestored,  // the store is free again and the remembered work was restored
        KeepAsideFailed,     // an entry could not be kept (detail); it is not replaced
    };
    Kind kind;
    std::string path;
    std::string detail;
    friend bool operator==(const StoreNotice&, const StoreNotice&) = default;
};

// A short message about what just finished ("Saved bracket.zelkora.json"), shown for a few seconds:
// a catalogue key and its arguments, worded in the interface's language when it is shown. Each
// message has a serial of its own, so the same text posted twice shows twice.
struct StatusMessage {
    std::string key;
    TranslateParams params;
    std::uint64_t serial = 0;  // 0: none posted yet
};

// The simulation of the active chain and its exact defect rate, made off the interface thread. It
// belongs to the project revision and the chain it was made for: once either moves on it is no
// longer the chain's (see currentSimulation), and the next run replaces it.
struct SimulationFigures {
    SimulationResult result;
    ExactRate exact;
};
struct SimulationState {
    std::uint64_t revision = 0;  // the project revision the run or its figures belong to
    std::string chainId;
    bool running = false;
    double progress = 0;                               // 0 … 1 while running
    std::shared_ptr<const SimulationFigures> figures;  // the last finished run's (shared, not copied)
};

struct AppState {
    Project project;
    std::string activeChainId;
    std::string locale = LOCALE_EN_US;
    std::optional<std::string> projectFilePath;
    // The analysis of the active chain, the one thing derived from the project that is kept: it
    // belongs to the chain value `analysedChain` and is made again when another value is active.
    ChainAnalysis analysis;
    ChainPtr analysedChain;
    std::string activeView = VIEW_EXPLORER;  // "explorer" or "help" (kept as restored)
    std::string activeHelpTopic = "user-guide";
    std::optional<LayoutSnapshot> layoutBeforeHelp;
    bool sidebarVisible = true;
    bool previewOpen = true;
    bool bottomPanelOpen = true;
    // The chart the results show: "distribution" or "contributions" (remembered).
    std::string resultsChart = RESULTS_CHART_DISTRIBUTION;
    // The chain header dialog shows only in the explorer view; it comes back when that returns.
    Dialog openDialog = Dialog::None;
    std::int64_t layoutResetNonce = 0;
    std::optional<StoreNotice> storeNotice;
    StatusMessage status;  // the last one posted (not remembered)
    // "light", "dark" or "system"; not part of the work, and not in the remembered entry.
    std::string theme = "system";
    // The operating system's appearance, which "system" follows (not remembered either).
    bool systemPrefersDark = false;
    SimulationState simulation;
};

// The chain being edited: the project's chain with activeChainId, else its first (an empty chain
// for a project without any). The project is the only copy of it; these read it in place, so a
// reference is good until the next action replaces the chain.
const ToleranceChain& activeChain(const AppState& s);
inline const ChainHeader& activeHeader(const AppState& s) { return activeChain(s).header; }
inline const Specification& activeSpecification(const AppState& s) { return activeChain(s).specification; }
inline const ChainRows& activeRows(const AppState& s) { return activeChain(s).chainRows; }
// How many more rows the project may take before a file could no longer hold it: edits that add
// rows stop there, so that every project the program makes can be saved and opened again.
std::size_t roomForRows(const AppState& s);

// Whether the dark palette is in force: the chosen theme, "system" resolved by the system's appearance.
inline bool darkTheme(const AppState& s) {
    return s.theme == "dark" || (s.theme == "system" && s.systemPrefersDark);
}

// Bits naming the fields of AppState, for subscriptions and change reports.
namespace field {
enum : std::uint32_t {
    ChainList = 1u << 0,  // which chains there are and in which order (their labels: with Header)
    ActiveChainId = 1u << 1,
    Locale = 1u << 2,
    ProjectFilePath = 1u << 3,
    Header = 1u << 4,
    Specification = 1u << 5,
    ChainRows = 1u << 6,
    Analysis = 1u << 7,
    ActiveView = 1u << 8,
    ActiveHelpTopic = 1u << 9,
    LayoutBeforeHelp = 1u << 10,
    SidebarVisible = 1u << 11,
    PreviewOpen = 1u << 12,
    BottomPanelOpen = 1u << 13,
    OpenDialog = 1u << 14,
    LayoutResetNonce = 1u << 15,
    StoreNotice = 1u << 16,
    ProjectName = 1u << 17,
    Theme = 1u << 18,       // the chosen theme and the system's appearance (the palette in force)
    LengthUnit = 1u << 19,  // the project's unit of length
    ResultsChart = 1u << 20,
    Simulation = 1u << 21,  // the simulation's run and figures (not part of the work)
    Status = 1u << 22,      // a status message posted (not part of the work)
    All = (1u << 23) - 1,
    // Anything in the project, the active chain's content included: for views that show all of it.
    Project = ChainList | ProjectName | Header | Specification | ChainRows | LengthUnit,
};
}  // namespace field

}  // namespace zelkora
