#include "core/persistence/sqlite_key_value_store.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <system_error>

#include "core/model/ids.hpp"

namespace zelkora {

namespace {

enum Stmt { Get, Upsert, Delete, DataVersion, Begin, Commit, Rollback, Count };

const char* const STATEMENT_SQL[Count] = {
    "SELECT value FROM kv WHERE key = ?1",
    ("INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value "
     "RETURNING rowid"),
    "DELETE FROM kv WHERE key = ?1",
    "PRAGMA data_version",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

// Leaves a prepared statement reset, so that no read transaction stays open behind it. Holds the
// statement's slot: a failure that closes the file meanwhile leaves it empty.
struct ResetOnExit {
    sqlite3_stmt* const* slot;
    ~ResetOnExit() {
        if (*slot) {
            sqlite3_reset(*slot);
            sqlite3_clear_bindings(*slot);
        }
    }
};

int primary(int rc) { return rc & 0xff; }

}  // namespace

SqliteKeyValueStore::SqliteKeyValueStore(std::filesystem::path path, SqliteKeyValueStoreOptions options)
    : path_(std::move(path)), options_(std::move(options)) {
    start(options_.busyTimeout);
}

// Opens the file and prepares it; false when it cannot be used (for now).
bool SqliteKeyValueStore::start(std::chrono::milliseconds busyTimeout) {
    if (!openFile(false, busyTimeout)) return false;
    if (prepareSchema()) return true;
    const bool corrupt = setAside_.has_value();
    const bool readOnly = readOnly_;
    closeFile();
    if (lockedAtOpen_) return false;
    if (corrupt) {
        // A fresh file in place of the corrupt one.
        if (openFile(false, busyTimeout) && prepareSchema()) return true;
        closeFile();
    } else if (readOnly) {
        // A read-only file in WAL mode cannot be read the usual way (readers write the shared
        // index); read it as an unchanging file so that the remembered work still comes back.
        if (openFile(true, busyTimeout) && prepareSchema()) return true;
        closeFile();
    }
    return false;
}

bool SqliteKeyValueStore::retryOpen() {
    if (db_) return true;
    if (!lockedAtOpen_) return false;
    // Called from a timer of the interface: wait only briefly.
    const auto brief = std::min(options_.busyTimeout, std::chrono::milliseconds(20));
    lockedAtOpen_ = false;
    if (!start(brief)) return false;
    sqlite3_busy_timeout(db_, static_cast<int>(options_.busyTimeout.count()));
    return true;
}

SqliteKeyValueStore::~SqliteKeyValueStore() { closeFile(); }

void SqliteKeyValueStore::report(Problem problem, const std::string& text) {
    if (!reported_.insert(problem).second) return;
    const std::string line = std::string(LOCAL_STORE_LOG_PREFIX) + " " + text;
    if (options_.log)
        options_.log(line);
    else
        std::cerr << line << std::endl;
}

namespace {

std::string fileUri(const std::filesystem::path& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri.push_back(static_cast<char>(c));
        } else {
            uri.push_back('%');
            uri.push_back(hex[c >> 4]);
            uri.push_back(hex[c & 15]);
        }
    }
    return uri + "?immutable=1";
}

}  // namespace

bool SqliteKeyValueStore::openFile(bool immutable, std::chrono::milliseconds busyTimeout) {
    immutable_ = immutable;
    std::error_code ec;
    if (!path_.parent_path().empty()) std::filesystem::create_directories(path_.parent_path(), ec);
    if (ec) {
        report(Problem::Open, "cannot create the folder " + path_.parent_path().string() + " (" +
                                  ec.message() + "); the work is not remembered between runs");
        return false;
    }
    const int rc =
        immutable
            ? sqlite3_open_v2(fileUri(path_).c_str(), &db_,
                              SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr)
            : sqlite3_open_v2(path_.c_str(), &db_,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        report(Problem::Open, "cannot open " + path_.string() + " (" +
                                  (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)) +
                                  "); the work is not remembered between runs");
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout.count()));
    return true;
}

// Sets the connection up and checks the file. False when it cannot be used; a corrupt file has
// then been set aside (setAside_ holds where).
bool SqliteKeyValueStore::prepareSchema() {
    readOnly_ = sqlite3_db_readonly(db_, "main") == 1;
    auto fail = [&](int rc, const char* what) {
        const std::string reason = std::string(what) + ": " + sqlite3_errmsg(db_);
        if (primary(rc) == SQLITE_NOTADB || primary(rc) == SQLITE_CORRUPT) {
            setCorruptFileAside();
        } else if (readOnly_ && !immutable_) {
            // Tried again as an unchanging file; that attempt reports.
        } else if (readOnly_) {
            report(Problem::ReadOnly, path_.string() + " is read-only and cannot be read (" + reason +
                                          "); the work is not remembered");
        } else if (primary(rc) == SQLITE_BUSY || primary(rc) == SQLITE_LOCKED) {
            lockedAtOpen_ = true;
            report(Problem::Locked, path_.string() + " stays locked by another process (" + reason +
                                        "); the work is not remembered until it is free again");
        } else {
            report(Problem::Open, "cannot use " + path_.string() + " (" + reason +
                                      "); the work is not remembered between runs");
        }
        return false;
    };
    auto run = [&](const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); };

    // Reading the header is the first touch of the file: a file that is not a database fails here.
    int rc = run("PRAGMA schema_version");
    if (rc != SQLITE_OK) return fail(rc, "reading the file");
    if (!readOnly_) {
        if ((rc = run("PRAGMA journal_mode=WAL")) != SQLITE_OK) return fail(rc, "switching to WAL");
        // In WAL mode NORMAL keeps every committed write across a crash of the program; only a
        // power loss may drop the last few, never tear one.
        if ((rc = run("PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc, "setting synchronous");
        if ((rc = run("CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value TEXT NOT NULL)")) !=
            SQLITE_OK)
            return fail(rc, "creating the table");
    }
    // The file is small (a project and a few settings), so a full page check at start is cheap.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "checking the file");
    bool healthy = true;
    while ((rc = sqlite3_step(check)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(check, 0);
        if (!text || std::string(reinterpret_cast<const char*>(text)) != "ok") healthy = false;
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_DONE) return fail(rc, "checking the file");
    if (!healthy) {
        setCorruptFileAside();
        return false;
    }
    sqlite3_stmt* enc = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA encoding", -1, &enc, nullptr) == SQLITE_OK &&
        sqlite3_step(enc) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(enc, 0);
        utf8_ = text && std::string(reinterpret_cast<const char*>(text)) == "UTF-8";
    }
    sqlite3_finalize(enc);

    for (int i = 0; i < Count; ++i) {
        rc = sqlite3_prepare_v3(db_, STATEMENT_SQL[i], -1, SQLITE_PREPARE_PERSISTENT, &statements_[i],
                                nullptr);
        if (rc != SQLITE_OK && i == Upsert) {
            // A kv table made elsewhere without a key constraint or without row ids: replace by
            // delete and insert, and never write in place.
            plainInsert_ = true;
            rc = sqlite3_prepare_v3(db_, "INSERT INTO kv(key, value) VALUES(?1, ?2)", -1,
                                    SQLITE_PREPARE_PERSISTENT, &statements_[i], nullptr);
        }
        if (rc != SQLITE_OK) return fail(rc, "preparing the statements");
    }
    if (readOnly_)
        report(Problem::ReadOnly, path_.string() + " is read-only; the work of this run is not remembered");
    pollVersion_ = dataVersion();
    return true;
}

void SqliteKeyValueStore::closeFile() {
    for (auto*& s : statements_) {
        sqlite3_finalize(s);
        s = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    rowids_.clear();
    seenVersions_.clear();
}

void SqliteKeyValueStore::setCorruptFileAside() {
    closeFile();
    std::filesystem::path aside = path_;
    aside += ".corrupt-" + compactUtcStamp();
    for (int n = 2; std::filesystem::exists(aside); ++n) {
        aside = path_;
        aside += ".corrupt-" + compactUtcStamp() + "-" + std::to_string(n);
    }
    std::error_code ec;
    std::filesystem::rename(path_, aside, ec);
    if (ec) {
        report(Problem::Corrupt, path_.string() + " is corrupt and could not be renamed (" + ec.message() +
                                     "); the work is not remembered between runs");
        return;
    }
    // The journal files belong to the old file: keep them beside it.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::path from = path_, to = aside;
        from += suffix;
        to += suffix;
        if (std::filesystem::exists(from, ec)) std::filesystem::rename(from, to, ec);
    }
    setAside_ = aside;
    report(Problem::Corrupt, path_.string() + " was corrupt; it is kept as " + aside.string() +
                                 " and a fresh store was started");
}

void SqliteKeyValueStore::noteFailure(int rc, const char* what) {
    const std::string reason = std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    switch (primary(rc)) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            report(Problem::Locked, path_.string() + " stays locked by another process (" + reason +
                                        "); changes are not remembered while it lasts");
            // Every change tries again; while the lock lasts they must not each wait the full time.
            if (db_ && !lockedOut_) {
                lockedOut_ = true;
                sqlite3_busy_timeout(
                    db_, static_cast<int>(std::min<std::int64_t>(options_.busyTimeout.count(), 20)));
            }
            break;
        case SQLITE_READONLY:
            report(Problem::ReadOnly,
                   path_.string() + " is read-only (" + reason + "); the work is not remembered");
            break;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            report(Problem::Corrupt, path_.string() + " became corrupt (" + reason +
                                         "); the work is not remembered in this run");
            // Another copy may still be using the file, so it is set aside only at the next start.
            closeFile();
            break;
        default:
            report(Problem::Failed,
                   "writing " + path_.string() + " failed (" + reason + "); the work is not remembered");
            break;
    }
}

void SqliteKeyValueStore::wroteAgain() {
    if (!lockedOut_) return;
    lockedOut_ = false;
    sqlite3_busy_timeout(db_, static_cast<int>(options_.busyTimeout.count()));
}

sqlite3_stmt* SqliteKeyValueStore::statement(int index) { return statements_[index]; }

int SqliteKeyValueStore::stepOnce(int index) {
    const int rc = sqlite3_step(statement(index));
    sqlite3_reset(statement(index));
    return rc;
}

void SqliteKeyValueStore::rollback() {
    if (db_) stepOnce(Rollback);
}

bool SqliteKeyValueStore::exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::optional<std::int64_t> SqliteKeyValueStore::dataVersion() {
    sqlite3_stmt* s = statement(DataVersion);
    ResetOnExit reset{&statements_[DataVersion]};
    if (sqlite3_step(s) != SQLITE_ROW) return std::nullopt;
    return sqlite3_column_int64(s, 0);
}

std::optional<std::optional<std::string>> SqliteKeyValueStore::readValue(const std::string& key) {
    sqlite3_stmt* s = statement(Get);
    ResetOnExit reset{&statements_[Get]};
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return std::optional<std::string>();
    if (rc != SQLITE_ROW) {
        noteFailure(rc, "reading");
        return std::nullopt;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    const int size = sqlite3_column_bytes(s, 0);
    return std::optional<std::string>(std::string(text ? text : "", static_cast<std::size_t>(size)));
}

std::optional<std::string> SqliteKeyValueStore::get(const std::string& key) {
    if (!db_) return std::nullopt;
    // The version before the read: a commit in between makes it look older, never newer.
    const auto version = dataVersion();
    auto value = readValue(key);
    if (!value) return std::nullopt;
    seen_[key] = *value;
    told_.erase(key);
    // The row may have moved; in place again only after a write of our own.
    rowids_.erase(key);
    if (version)
        seenVersions_[key] = *version;
    else
        seenVersions_.erase(key);
    return *value;
}

bool SqliteKeyValueStore::set(const std::string& key, const std::string& value) {
    return write(key, value, nullptr, false) == WriteResult::Written;
}

bool SqliteKeyValueStore::compareAndSet(const std::string& key, const std::string& expected,
                                        const std::string& value) {
    return write(key, value, &expected, false) == WriteResult::Written;
}

KeyValueStore::WriteResult SqliteKeyValueStore::setUnlessChangedElsewhere(
    const std::string& key, const std::string& value, const std::vector<ByteRange>* changed) {
    return changed ? writeChanged(key, value, *changed, true) : write(key, value, nullptr, true);
}

std::optional<bool> SqliteKeyValueStore::changedElsewhere(const std::string& key) {
    const auto seen = seen_.find(key);
    const auto seenVersion = seenVersions_.find(key);
    if (seen != seen_.end() && seenVersion != seenVersions_.end() && dataVersion() == seenVersion->second)
        return false;
    // Another connection committed something since: compare the value itself.
    const auto stored = readValue(key);
    if (!stored) return std::nullopt;
    if (seen == seen_.end()) return stored->has_value();  // never read here: anything stored is another's
    return *stored != seen->second;
}

// One transaction: (when expected is given) check the stored value, (when guarded) check that it
// is still the one last read or written here, then store the new one.
KeyValueStore::WriteResult SqliteKeyValueStore::write(const std::string& key, const std::string& value,
                                                      const std::string* expected, bool guarded) {
    if (!db_) return WriteResult::Failed;
    if (readOnly_) return WriteResult::Failed;
    int rc = stepOnce(Begin);
    if (rc != SQLITE_DONE) {
        noteFailure(rc, "starting a write");
        return WriteResult::Failed;
    }
    if (expected) {
        const auto stored = readValue(key);
        if (!db_) return WriteResult::Failed;
        if (!stored || !*stored || **stored != *expected) {
            rollback();
            return WriteResult::Failed;
        }
    }
    if (guarded) {
        const auto elsewhere = changedElsewhere(key);
        if (!db_) return WriteResult::Failed;
        if (!elsewhere || *elsewhere) {
            rollback();
            return elsewhere ? WriteResult::ChangedElsewhere : WriteResult::Failed;
        }
    }
    bool ok = true;
    std::int64_t rowid = 0;
    if (plainInsert_) {
        sqlite3_stmt* s = statement(Delete);
        ResetOnExit reset{&statements_[Delete]};
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        rc = sqlite3_step(s);
        ok = rc == SQLITE_DONE;
    }
    if (ok) {
        sqlite3_stmt* s = statement(Upsert);
        ResetOnExit reset{&statements_[Upsert]};
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            rowid = sqlite3_column_int64(s, 0);
            rc = sqlite3_step(s);
        }
        ok = rc == SQLITE_DONE;
    }
    const auto version = ok ? dataVersion() : std::nullopt;
    if (ok) {
        rc = stepOnce(Commit);
        ok = rc == SQLITE_DONE;
    }
    if (!ok) {
        noteFailure(rc, "writing");
        rollback();
        return WriteResult::Failed;
    }
    seen_[key] = value;
    told_.erase(key);
    if (!plainInsert_) rowids_[key] = rowid;
    if (version)
        seenVersions_[key] = *version;
    else
        seenVersions_.erase(key);
    wroteAgain();
    return WriteResult::Written;
}

bool SqliteKeyValueStore::remove(const std::string& key) {
    if (!db_ || readOnly_) return false;
    sqlite3_stmt* s = statement(Delete);
    ResetOnExit reset{&statements_[Delete]};
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) {
        noteFailure(rc, "removing");
        return false;
    }
    seen_[key] = std::nullopt;
    told_.erase(key);
    rowids_.erase(key);
    seenVersions_.erase(key);  // the removal committed on its own: its version is not known
    return true;
}

bool SqliteKeyValueStore::setChanged(const std::string& key, const std::string& value,
                                     const std::vector<ByteRange>& changed) {
    return writeChanged(key, value, changed, false) == WriteResult::Written;
}

KeyValueStore::WriteResult SqliteKeyValueStore::writeChanged(const std::string& key, const std::string& value,
                                                             const std::vector<ByteRange>& changed,
                                                             bool guarded) {
    if (!db_ || readOnly_) return WriteResult::Failed;
    auto seen = seen_.find(key);
    if (!utf8_ || seen == seen_.end() || !seen->second || seen->second->size() != value.size() ||
        !rowids_.contains(key) || !seenVersions_.contains(key))
        return write(key, value, nullptr, guarded);
    // In place only while no other connection committed since our last write of the key, so it
    // never writes over another copy's value.
    switch (writeInPlace(key, value, changed)) {
        case InPlace::Written:
            break;
        case InPlace::Refused:
            return write(key, value, nullptr, guarded);
        case InPlace::Failed:
            return WriteResult::Failed;
    }
    std::string& mirror = *seen->second;
    for (const ByteRange& r : changed) mirror.replace(r.offset, r.size, value, r.offset, r.size);
    return WriteResult::Written;
}

// One transaction that rewrites only the changed bytes of the stored value. Refuses, writing
// nothing, unless the stored value is still the one we wrote last.
SqliteKeyValueStore::InPlace SqliteKeyValueStore::writeInPlace(const std::string& key,
                                                               const std::string& value,
                                                               const std::vector<ByteRange>& changed) {
    for (const ByteRange& r : changed)
        if (r.offset > value.size() || r.size > value.size() - r.offset) return InPlace::Refused;
    int rc = stepOnce(Begin);
    if (rc != SQLITE_DONE) {
        noteFailure(rc, "starting a write");
        return InPlace::Failed;
    }
    const auto rolledBack = [&](InPlace result) {
        rollback();
        return result;
    };
    // data_version moves only with commits of other connections.
    if (dataVersion() != seenVersions_[key]) return rolledBack(InPlace::Refused);
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(db_, "main", "kv", "value", rowids_[key], 1, &blob) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        return rolledBack(InPlace::Refused);
    }
    bool ok = static_cast<std::size_t>(sqlite3_blob_bytes(blob)) == value.size();
    if (!ok) {
        sqlite3_blob_close(blob);
        return rolledBack(InPlace::Refused);
    }
    for (const ByteRange& r : changed) {
        if (r.size == 0) continue;
        rc = sqlite3_blob_write(blob, value.data() + r.offset, static_cast<int>(r.size),
                                static_cast<int>(r.offset));
        if (rc != SQLITE_OK) {
            ok = false;
            break;
        }
    }
    sqlite3_blob_close(blob);
    if (ok) {
        rc = stepOnce(Commit);
        ok = rc == SQLITE_DONE;
    }
    if (!ok) {
        noteFailure(rc, "writing");
        return rolledBack(InPlace::Failed);
    }
    wroteAgain();
    return InPlace::Written;
}

void SqliteKeyValueStore::setExternalChangeListener(ExternalChangeListener listener) {
    listener_ = std::move(listener);
}

void SqliteKeyValueStore::poll() {
    if (!db_) return;
    const auto version = dataVersion();
    if (!version || version == pollVersion_) return;
    pollVersion_ = version;
    // seen_ stays as it is: it is what this copy last read or wrote, which the guarded writes
    // compare with; a listener that wants the new value reads it.
    std::vector<std::string> changedKeys;
    for (const auto& [key, last] : seen_) {
        auto now = readValue(key);
        if (!db_) return;
        if (!now || *now == last) continue;
        auto told = told_.find(key);
        if (told != told_.end() && told->second == *now) continue;
        told_[key] = std::move(*now);
        changedKeys.push_back(key);
    }
    for (const std::string& key : changedKeys)
        if (listener_) listener_(key);
}

}  // namespace zelkora
