#pragma once
// The desktop's stored settings (SettingsStore's contract) in an SQLite
// database. Reads and writes touch only an in-memory map; a
// background thread persists changed values to an SQLite database in one
// transaction at most every 0.5 s, and flush() does so at once (scene changes
// and exit call it). A crash loses at most the last half second of writes and
// never corrupts the file (SQLite's journal keeps every commit whole).
//
// Typed reads follow SettingsStore's one rule: a key stored under another type
// reads as absent, with one warning.
//
// A store file that cannot be opened or read as a store is renamed aside to
// "<path>.unreadable-<n>" (never deleted), a warning is logged and the game
// starts with an empty store. A file that is only unreachable (locked by another
// process, no permission, folder not creatable) is left alone and the store runs
// in memory for this run. A failed commit (disk full) warns once, keeps the
// changes pending and retries at the next commit.
//
// warn is only ever called on a thread that is inside a call of this store
// (constructor, destructor or any member), never on the writer thread, so a
// single-threaded log can take it. Without warn, warnings go to standard error.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include <thread>
#include <vector>
#include "platform/settings/settings_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sh {

class SqliteSettingsStore final : public SettingsStore {
public:
    // path empty: an in-memory store that persists nothing (used by some tests).
    explicit SqliteSettingsStore(std::string path, WarnFn warn = {});
    ~SqliteSettingsStore() override;  // flushes and stops the writer thread
    SqliteSettingsStore(const SqliteSettingsStore&) = delete;
    SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

    void setInt(const std::string& key, int32_t v) override;
    void setFloat(const std::string& key, float v) override;
    void setString(const std::string& key, const std::string& v) override;

    // Writes every pending change now, on the calling thread's behalf (blocks until committed).
    void flush() override;
    // Every stored key in key order.
    std::vector<Entry> entries() const override;
    const std::string& path() const override { return path_; }

protected:
    const Value* find(std::string_view key) const override;

private:
    using Clock = std::chrono::steady_clock;
    using ValueMap = std::map<std::string, Value, std::less<>>;
    enum class OpenResult { ok, unreadable, failed };
    friend struct SettingsStoreProbe;  // tests read commits_ and lastCommitStart_

    void set(const std::string& key, Value v);
    void writerLoop();
    bool open();
    OpenResult tryOpen(std::string& reason);
    OpenResult checkStore(std::string& reason);
    OpenResult checkLayout(std::string& reason);
    OpenResult prepareStatements(std::string& reason);
    void loadValues();
    std::string moveAside(std::string& error) const;
    void closeDb();
    void writePending();
    bool commitBatch(const ValueMap& batch, std::string& error);
    void queueWarning(std::string text);
    void deliverWarnings() const;
    void deliverWarningsIfAny() const {
        if (warningsWaiting_.load(std::memory_order_relaxed)) deliverWarnings();
    }

    std::string path_;
    sqlite3* db_ = nullptr;  // null: nothing is persisted (no path, or the file is unreachable)
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;

    // mu_ guards the maps, the writer's state and the queued warnings; the
    // writer holds it only to swap the pending set out.
    mutable std::mutex mu_;
    ValueMap values_;
    ValueMap pending_;
    std::condition_variable cv_;
    bool stop_ = false;
    bool failing_ = false;  // the last commit failed and its warning is out
    uint64_t commits_ = 0;
    Clock::time_point lastCommitStart_{};
    mutable std::vector<std::string> warnings_;
    mutable std::atomic<bool> warningsWaiting_{false};

    // dbMu_ serialises commits (writer and flush) so batches reach the file in order.
    std::mutex dbMu_;
    std::thread writer_;
};

}  // namespace sh
