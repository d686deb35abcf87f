// RememberingRunner: the one owner of the local key/value store's entries of the interface: the
// remembered work, the theme. It writes what an action changed before anyone is told of the change,
// so a program killed at any moment has every completed edit in the store; and it has the one
// policy for a store that another program holds locked (start without the work, retry from the
// timer, never write over an entry unread), for an entry that has to be kept aside before it is
// replaced, and for the notices about both.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/persistence/remembered_state.hpp"
#include "core/store/actions.hpp"
#include "core/store/app_state.hpp"

namespace zelkora {

class EntryAsideFolder;
class KeyValueStore;

class RememberingRunner {
public:
    // Without a key/value store nothing is remembered; without a folder an entry is replaced
    // without being kept.
    RememberingRunner(std::shared_ptr<KeyValueStore> kv, std::shared_ptr<EntryAsideFolder> aside);
    // Leaves the entry compact, unless another running copy has written its own since.
    ~RememberingRunner();
    RememberingRunner(const RememberingRunner&) = delete;
    RememberingRunner& operator=(const RememberingRunner&) = delete;

    // What the store holds at start, as actions for the update: the theme, the remembered work,
    // the notice of a locked store.
    std::vector<Action> start(std::optional<StoreNotice>& notice);
    // An entry read at start that cannot be restored waits to be kept aside and replaced.
    bool keepsAsideAtStart() const { return pendingAside_.has_value(); }

    // Writes the remembered entry for this state. The notice is changed in place where the user
    // is to be told something (or no longer). edit: the rows the last action replaced, if that
    // was all it changed in the project.
    void remember(const AppState& state, std::optional<StoreNotice>& notice,
                  const RowsReplaced* edit = nullptr);
    // The theme the user chose goes under its own key (later, while the store is not read yet).
    void storeTheme(const std::string& theme);

    // From the timer: what the store now gives (a store free again, its entry and theme), and
    // whether the entry is to be written again.
    struct Retry {
        std::vector<Action> actions;
        bool rememberNow = false;
    };
    Retry retry(const AppState& state, bool workChanged, std::optional<StoreNotice>& notice);

    // The stored theme when another running copy chose one; nothing while this run's own choice
    // is not stored yet (it is the newer).
    std::optional<std::string> storedTheme() const;

private:
    bool restorable(const std::string& text, RememberedState& out, StoreNotice::Kind kindIfNot);
    void keepPendingAside(bool& kept, std::optional<StoreNotice>& notice);
    void tell(std::optional<StoreNotice>& notice, StoreNotice::Kind kind, std::string path = {},
              std::string detail = {});
    static void clear(std::optional<StoreNotice>& notice, StoreNotice::Kind kind);

    std::shared_ptr<KeyValueStore> kv_;
    std::shared_ptr<EntryAsideFolder> aside_;
    RememberedStateWriter writer_;
    bool storedInSync_ = false;  // the key/value store holds writer_.text()
    bool unread_ = false;        // the store was locked at start: its entry is not read yet
    // An entry to keep aside before the next write replaces it.
    std::optional<std::string> pendingAside_;
    StoreNotice::Kind pendingKind_ = StoreNotice::Kind::DamagedEntryKept;
    bool asideFailed_ = false;  // keeping it failed: tried again from the timer only
    int asideRetryIn_ = 0;      // timer ticks until then
    std::set<StoreNotice::Kind> told_;
    bool themeChosen_ = false;     // the user chose a theme in this run
    bool themeUnwritten_ = false;  // that choice is not stored yet (the store was locked)
    std::string chosenTheme_;
};

}  // namespace zelkora
