#include "core/store/remembering.hpp"

#include <utility>

#include "core/persistence/entry_aside.hpp"
#include "core/persistence/key_value_store.hpp"

namespace zelkora {

RememberingRunner::RememberingRunner(std::shared_ptr<KeyValueStore> kv,
                                     std::shared_ptr<EntryAsideFolder> aside)
    : kv_(std::move(kv)), aside_(std::move(aside)) {}

RememberingRunner::~RememberingRunner() {
    // The entry keeps room for typing while the program runs; leave it compact, unless another
    // running copy has written its own entry since (the latest writer's entry stays).
    if (kv_ && storedInSync_) {
        const std::string compact = writer_.compactText();
        if (compact.size() != writer_.text().size())
            kv_->compareAndSet(REMEMBERED_STATE_KEY, writer_.text(), compact);
    }
}

// An entry that cannot be restored waits to be kept aside before the first write replaces it.
bool RememberingRunner::restorable(const std::string& text, RememberedState& out,
                                   StoreNotice::Kind kindIfNot) {
    auto restored = restoreRememberedState(text);
    if (restored) {
        out = std::move(*restored);
        return true;
    }
    if (!text.empty()) {
        pendingAside_ = text;
        pendingKind_ = kindIfNot;
    }
    return false;
}

std::vector<Action> RememberingRunner::start(std::optional<StoreNotice>& notice) {
    std::vector<Action> actions;
    if (!kv_) return actions;
    auto text = kv_->get(REMEMBERED_STATE_KEY);
    // Locked by another program: start without the work and never write over it unread.
    if (!text && kv_->isLocked()) {
        unread_ = true;
        tell(notice, StoreNotice::Kind::StoreLocked);
        return actions;
    }
    actions.push_back(act::ShowStoredTheme{parseThemeChoice(kv_->get(THEME_KEY))});
    RememberedState restored;
    if (text && restorable(*text, restored, StoreNotice::Kind::DamagedEntryKept))
        actions.push_back(act::RestoreRemembered{std::move(restored), false});
    return actions;
}

void RememberingRunner::remember(const AppState& s, std::optional<StoreNotice>& notice,
                                 const RowsReplaced* edit) {
    if (!kv_ || unread_) return;
    const RememberedFields fields{s.project,         s.activeChainId,  s.locale,          s.projectFilePath,
                                  s.previewOpen,     s.sidebarVisible, s.bottomPanelOpen, s.activeView,
                                  s.activeHelpTopic, s.resultsChart};
    const RememberedStateWriter::Update update = writer_.update(fields, edit);
    if (storedInSync_ && update.unchanged()) return;
    if (pendingAside_) {
        // An entry that could not be kept stays in place until it can be (the timer retries).
        if (asideFailed_) return;
        bool kept = false;
        keepPendingAside(kept, notice);
        if (!kept) return;
    }
    // A second try, and a third, only when yet another entry came in between.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const bool whole = !storedInSync_ || update.rebuilt;
        const auto result = kv_->setUnlessChangedElsewhere(REMEMBERED_STATE_KEY, writer_.text(),
                                                           whole ? nullptr : &update.changed);
        if (result != KeyValueStore::WriteResult::ChangedElsewhere) {
            storedInSync_ = result == KeyValueStore::WriteResult::Written;
            if (storedInSync_)
                clear(notice, StoreNotice::Kind::StoreLocked);
            else if (kv_->isLocked())
                tell(notice, StoreNotice::Kind::StoreLocked);
            return;
        }
        // Another running copy wrote its entry since this one last read it: keep that entry
        // before this one's replaces it.
        storedInSync_ = false;
        auto other = kv_->get(REMEMBERED_STATE_KEY);
        if (other && !other->empty() && *other != writer_.text()) {
            pendingAside_ = std::move(*other);
            pendingKind_ = StoreNotice::Kind::OtherCopyEntryKept;
            bool kept = false;
            keepPendingAside(kept, notice);
            if (!kept) return;
        }
    }
}

void RememberingRunner::keepPendingAside(bool& kept, std::optional<StoreNotice>& notice) {
    kept = true;
    if (!aside_) {
        // Nowhere to keep it (tests, a copy of the store): replaced as before.
        pendingAside_.reset();
        return;
    }
    const KeptAsideReason reason =
        pendingKind_ == StoreNotice::Kind::OtherCopyEntryKept ? KeptAsideReason::OtherCopy
        : pendingKind_ == StoreNotice::Kind::LockedEntryKept  ? KeptAsideReason::Locked
                                                              : KeptAsideReason::Damaged;
    const KeptAside result = aside_->keep(*pendingAside_, reason);
    if (!result.path) {
        kept = false;
        storedInSync_ = false;
        asideFailed_ = true;
        asideRetryIn_ = 10;
        tell(notice, StoreNotice::Kind::KeepAsideFailed, aside_->folder().string(), result.error);
        return;
    }
    pendingAside_.reset();
    tell(notice, pendingKind_, result.path->string());
}

// Each kind is told once a run.
void RememberingRunner::tell(std::optional<StoreNotice>& notice, StoreNotice::Kind kind, std::string path,
                             std::string detail) {
    if (!told_.insert(kind).second) return;
    notice = StoreNotice{kind, std::move(path), std::move(detail)};
}

void RememberingRunner::clear(std::optional<StoreNotice>& notice, StoreNotice::Kind kind) {
    if (notice && notice->kind == kind) notice.reset();
}

void RememberingRunner::storeTheme(const std::string& theme) {
    themeChosen_ = true;
    chosenTheme_ = theme;
    if (!kv_) return;
    // A store that is not read yet is not written either; the timer writes the choice later.
    themeUnwritten_ = unread_ || !kv_->set(THEME_KEY, theme);
}

std::optional<std::string> RememberingRunner::storedTheme() const {
    if (!kv_ || unread_ || themeUnwritten_) return std::nullopt;
    return parseThemeChoice(kv_->get(THEME_KEY));
}

// A store locked at start is read once it is free (its work restored when nothing was edited
// meanwhile, else kept aside); a write that failed while the store was locked, or an entry that
// could not be kept aside, is tried again.
RememberingRunner::Retry RememberingRunner::retry(const AppState& state, bool workChanged,
                                                  std::optional<StoreNotice>& notice) {
    Retry out;
    if (!kv_) return out;
    if (unread_) {
        if (!kv_->retryOpen()) return out;
        auto text = kv_->get(REMEMBERED_STATE_KEY);
        if (!text && kv_->isLocked()) return out;
        unread_ = false;
        clear(notice, StoreNotice::Kind::StoreLocked);
        // A theme chosen while the store was locked wins over the stored one, as later edits do.
        if (themeChosen_)
            storeTheme(chosenTheme_);
        else
            out.actions.push_back(act::ShowStoredTheme{parseThemeChoice(kv_->get(THEME_KEY))});
        RememberedState restored;
        if (!workChanged) {
            if (text && restorable(*text, restored, StoreNotice::Kind::DamagedEntryKept)) {
                out.actions.push_back(act::RestoreRemembered{std::move(restored), true});
                tell(notice, StoreNotice::Kind::RememberedRestored);
            }
        } else if (text && !text->empty()) {
            pendingAside_ = std::move(*text);
            pendingKind_ = StoreNotice::Kind::LockedEntryKept;
        }
        // Written now, so that the work of this run is remembered from here on.
        storedInSync_ = false;
        out.rememberNow = true;
        return out;
    }
    if (asideFailed_) {
        if (--asideRetryIn_ > 0) return out;
        asideFailed_ = false;
        out.rememberNow = true;
        return out;
    }
    if (themeUnwritten_) storeTheme(state.theme);
    out.rememberNow = !storedInSync_ && kv_->isLocked();
    return out;
}

}  // namespace zelkora
