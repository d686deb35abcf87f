// The remembered state: the entry "zelkora-app" of the local key/value store that brings the
// user's work and view back at the next start. Written after every change of the store, read once
// when the store is created.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/records.hpp"
#include "core/persistence/key_value_store.hpp"

namespace zelkora {

inline constexpr const char* REMEMBERED_STATE_KEY = "zelkora-app";
// The chosen colour theme lives beside the entry, as plain text under a key of its own: "light",
// "dark" or "system" (which follows the operating system).
inline constexpr const char* THEME_KEY = "theme";
inline constexpr const char* THEME_SYSTEM = "system";
// The stored text as a chosen theme: anything but the three names (or nothing) reads as "system".
std::string parseThemeChoice(const std::optional<std::string>& stored);

// Layout version of the entry; entries of any other version are ignored.
inline constexpr int REMEMBERED_STATE_VERSION = 0;

// The remembered fields of the store, in the order they are written.
struct RememberedState {
    Project project;
    std::string activeChainId;
    std::string locale = LOCALE_EN_US;
    std::optional<std::string> projectFilePath;
    bool previewOpen = true;
    bool sidebarVisible = true;
    bool bottomPanelOpen = true;
    std::string activeView = "explorer";
    std::string activeHelpTopic = "user-guide";
    std::string resultsChart = "distribution";
};

// Reads an entry's text. Nothing when the state the store was created with must stay: text that
// is not JSON or not an object, a numeric version other than 0, a project that cannot be read or
// that has no chain. Otherwise every chain has been normalised (rows get their defaults, gasket
// limits are derived again), activeChainId names a chain of the project (the first one when the
// remembered id names none), and absent fields have their initial values.
std::optional<RememberedState> restoreRememberedState(std::string_view text);

// The entry's text, compact, as one piece (tests, and writing without a cache).
std::string serializeRememberedState(const RememberedState& state);

// The fields the writer takes, by reference, so that the store need not copy its state.
struct RememberedFields {
    const Project& project;
    const std::string& activeChainId;
    const std::string& locale;
    const std::optional<std::string>& projectFilePath;
    bool previewOpen;
    bool sidebarVisible;
    bool bottomPanelOpen;
    const std::string& activeView;
    const std::string& activeHelpTopic;
    const std::string& resultsChart;
};

// An edit that replaced a chain by one that differs from it only in the rows at these positions
// (same id, header, specification and number of rows), as the store's rule for it knows.
struct RowsReplaced {
    ChainPtr before;
    ChainPtr after;
    std::vector<std::size_t> rows;  // ascending, each once
};

// Keeps the entry's text between changes so that a change costs what it changed. The text is
// laid out in slots: the project's head, one per chain, the tail. Each slot may end in spaces
// (white space JSON ignores) so that a chain that grows or shrinks a little is rewritten in place;
// a chain's text is kept until the chain (its shared record) is replaced. Only the slot of the
// active chain and the two small end slots get room to grow; a change that does not fit lays the
// whole text out again. Inside the chain whose row texts are kept, each row is followed by a few
// spaces of its own, so that typing in a row rewrites that row's bytes and moves nothing after it.
class RememberedStateWriter {
public:
    struct Update {
        bool rebuilt = false;            // laid out anew: the whole text changed
        std::vector<ByteRange> changed;  // otherwise: the bytes that differ from the previous text
        bool unchanged() const { return !rebuilt && changed.empty(); }
    };

    // With the rows an edit replaced, the text of only those rows is made again; without, or when
    // the kept text is not that of the chain before the edit, the rows are compared.
    Update update(const RememberedFields& fields, const RowsReplaced* edit = nullptr);
    // The current entry text (with the room left in its slots and rows).
    const std::string& text() const { return text_; }
    // The same without the room: the compact entry.
    std::string compactText() const;
    // The next update lays the text out anew.
    void reset() { slots_.clear(); }

private:
    struct Slot {
        ChainPtr chain;            // chain slots: the record the text was made from
        std::size_t offset = 0;    // in text_
        std::size_t used = 0;      // bytes of JSON (with the leading comma of later chains)
        std::size_t capacity = 0;  // used plus the room
    };

    // The compact text of a chain, reusing the texts of the rows that are equal to those of the
    // chain last written this way (the one being edited).
    void appendChain(std::string& out, const ChainPtr& chain);
    void rebuild(const RememberedFields& fields, const std::string& head, const std::string& tail);
    // Writes content into the slot when it fits; records the bytes that changed.
    bool refill(Slot& slot, std::string_view content, std::vector<ByteRange>& changed);
    // Writes the replaced rows' new texts into the slot of the chain whose row texts are kept, in
    // their rows' room, or else moving what follows them; false (nothing written) when they do not
    // fit in the slot.
    bool spliceRows(Slot& slot, bool comma, const RowsReplaced& edit, std::vector<ByteRange>& changed);

    std::string text_;
    std::vector<Slot> slots_;  // head, chains…, tail
    ChainPtr piecesOf_;        // the chain whose row texts are kept
    std::vector<std::string> rowTexts_;
    std::vector<std::size_t> rowCells_;  // each row's bytes in the text: its JSON and its room
    std::size_t headSize_ = 0;           // of that chain's text before its first row
};

}  // namespace zelkora
