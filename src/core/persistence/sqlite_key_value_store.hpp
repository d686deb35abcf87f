// The local key/value store in an SQLite file: one table kv(key TEXT PRIMARY KEY, value TEXT NOT NULL)
// in WAL mode, one transaction per write, shared safely by several running copies of the program.
//
// The store never stops the program: when its file cannot be opened or created, is read-only,
// stays locked by another process or turns out corrupt, the program works on and remembers
// nothing, and the reason is written once to the diagnostic log. A file that is locked when it is
// opened can be opened again later (retryOpen). A corrupt file is renamed aside
// (…sqlite3.corrupt-<UTC time>) and a fresh one is started in its place.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "core/persistence/key_value_store.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace zelkora {

inline constexpr const char* LOCAL_STORE_LOG_PREFIX = "Local store:";

struct SqliteKeyValueStoreOptions {
    // How long a write waits for another copy's transaction before it gives up.
    std::chrono::milliseconds busyTimeout{1000};
    // Receives each diagnostic line; stderr when empty.
    std::function<void(const std::string&)> log;
};

class SqliteKeyValueStore : public KeyValueStore {
public:
    explicit SqliteKeyValueStore(std::filesystem::path path, SqliteKeyValueStoreOptions options = {});
    ~SqliteKeyValueStore() override;
    SqliteKeyValueStore(const SqliteKeyValueStore&) = delete;
    SqliteKeyValueStore& operator=(const SqliteKeyValueStore&) = delete;

    std::optional<std::string> get(const std::string& key) override;
    bool set(const std::string& key, const std::string& value) override;
    bool remove(const std::string& key) override;
    bool setChanged(const std::string& key, const std::string& value,
                    const std::vector<ByteRange>& changed) override;
    bool compareAndSet(const std::string& key, const std::string& expected,
                       const std::string& value) override;
    WriteResult setUnlessChangedElsewhere(const std::string& key, const std::string& value,
                                          const std::vector<ByteRange>* changed = nullptr) override;
    bool isLocked() const override { return lockedAtOpen_ || lockedOut_; }
    bool retryOpen() override;
    void setExternalChangeListener(ExternalChangeListener listener) override;
    void poll() override;

    const std::filesystem::path& path() const { return path_; }
    // Whether the file is open and values are read; writes may still fail (read-only, locked).
    bool isOpen() const { return db_ != nullptr; }
    bool isReadOnly() const { return readOnly_; }
    // Where a corrupt file found at opening was moved to.
    const std::optional<std::filesystem::path>& setAsidePath() const { return setAside_; }

private:
    enum class Problem { Open, ReadOnly, Locked, Corrupt, Failed };

    bool start(std::chrono::milliseconds busyTimeout);
    bool openFile(bool immutable, std::chrono::milliseconds busyTimeout);
    bool prepareSchema();
    void closeFile();
    void setCorruptFileAside();
    void report(Problem problem, const std::string& text);
    void noteFailure(int rc, const char* what);
    void wroteAgain();
    sqlite3_stmt* statement(int index);
    int stepOnce(int index);  // runs a statement without results and resets it; SQLite's code
    void rollback();          // ends the open transaction, writing nothing
    bool exec(const char* sql);
    std::optional<std::int64_t> dataVersion();
    std::optional<std::optional<std::string>> readValue(const std::string& key);
    WriteResult write(const std::string& key, const std::string& value, const std::string* expected,
                      bool guarded);
    WriteResult writeChanged(const std::string& key, const std::string& value,
                             const std::vector<ByteRange>& changed, bool guarded);
    // Inside a write transaction: whether the stored value is not the one last read or written
    // here. Nothing when it could not be read.
    std::optional<bool> changedElsewhere(const std::string& key);
    enum class InPlace { Written, Refused, Failed };
    InPlace writeInPlace(const std::string& key, const std::string& value,
                         const std::vector<ByteRange>& changed);

    std::filesystem::path path_;
    SqliteKeyValueStoreOptions options_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* statements_[8] = {};
    bool readOnly_ = false;
    bool immutable_ = false;
    bool plainInsert_ = false;   // the table has no key constraint or no row ids
    bool lockedOut_ = false;     // a write found the file locked: later ones wait only briefly
    bool lockedAtOpen_ = false;  // opening found the file locked: nothing could be read
    bool utf8_ = true;
    std::optional<std::filesystem::path> setAside_;
    std::set<Problem> reported_;

    // Last value read or written here of every key asked about, with the data_version at that
    // moment (data_version moves only with other connections' commits, so while it holds, the
    // stored value is still this one); and where our own written values stand in the table, for
    // in-place writes.
    std::map<std::string, std::optional<std::string>, std::less<>> seen_;
    std::map<std::string, std::int64_t, std::less<>> seenVersions_;
    std::map<std::string, std::int64_t, std::less<>> rowids_;
    // Values of other programs that poll() has told of, so that each is told once.
    std::map<std::string, std::optional<std::string>, std::less<>> told_;
    std::optional<std::int64_t> pollVersion_;  // data_version at the last poll
    ExternalChangeListener listener_;
};

}  // namespace zelkora
