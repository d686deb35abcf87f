// The store's one rule book: update(state, action, env) gives the state after an action and what
// has to happen because of it. It reads no clock and makes no id of its own (env gives them), and
// touches no store, file or widget, so every rule of an edit is tested as a plain value.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/model/drawn_tolerance.hpp"
#include "core/persistence/remembered_state.hpp"
#include "core/store/actions.hpp"
#include "core/store/app_state.hpp"
#include "core/store/document_history.hpp"

namespace zelkora {

// The one seam to the clock and the id source.
struct Env {
    std::function<std::int64_t()> nowMs;     // steady milliseconds: the pause between keystrokes
    std::function<std::string()> timestamp;  // the wall clock as files write it (ISO 8601, UTC)
    std::function<std::string()> todayDate;  // the UTC date of a new chain's header
    std::function<std::string()> newId;      // ids of new chains and rows
    std::function<std::uint64_t()> newSeed;  // a fresh simulation seed (none: one is mixed from the old)
};
// The system's clocks and random ids.
Env systemEnv();

// Everything the update works on: what the views see, and the store's own bookkeeping.
struct StoreState {
    AppState app;
    DocumentHistory history;
    // Bumped whenever the project value changes, and whenever another document takes its place;
    // a completing save compares them with what they were when it started.
    std::uint64_t projectRevision = 0;
    std::uint64_t documentGeneration = 0;
    bool workChanged = false;       // the project or its file changed since the start
    bool layoutRemembered = false;  // the panels' flags came from a remembered entry
    // The tolerance part as it was when typing in it began, for a refused text to give back.
    std::optional<act::UpdateRow> typingStart;
};

// A save to start: the project as it is saved and the marks that tell later whether it still is.
struct SaveRequest {
    Project project;
    std::optional<std::string> path;
    std::string locale;
    std::uint64_t revision = 0;
    std::uint64_t generation = 0;
};

struct Effects {
    FieldMask changed = 0;  // the fields to tell subscribers about
    // The document was acted on: the remembered entry is written even where no view is told
    // (a completed save changes only the project's time of saving).
    bool documentTouched = false;
    bool storeTheme = false;  // the chosen theme goes under its key
    std::optional<SaveRequest> save;
    ToleranceTextError refused = ToleranceTextError::None;  // EditTolerance: why the text was not taken
    // An edit of rows only: which rows of the active chain it replaced (the remembered entry
    // then lays out just those).
    std::optional<RowsReplaced> rowsReplaced;
};

struct Updated {
    StoreState state;
    Effects effects;
};

// The state to start from: a new project of that locale with its example rows.
StoreState initialState(const Env& env);

Updated update(StoreState state, const Action& action, const Env& env);

// The figures of the active chain's simulation when they were made for the project as it is now;
// none while a run is due or under way (older figures are never shown as the chain's).
const SimulationFigures* currentSimulation(const StoreState& s);

}  // namespace zelkora
