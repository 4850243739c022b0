#pragma once
// The per-device key-value store: int, float and string values under
// case-sensitive keys. Reads and writes touch only an in-memory map; a
// background thread persists changed values to an SQLite database in one
// transaction at most every 0.5 s, and flush() does so at once (scene changes
// and exit call it). A crash loses at most the last half second of writes and
// never corrupts the file (SQLite's journal keeps every commit whole).
//
// A typed read of a key stored under another type yields that type's default
// (0, 0.0f, ""), exactly as for an absent key. has() is true for any type.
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
#include <thread>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sh {

class SettingsStore {
public:
    using Value = std::variant<int32_t, float, std::string>;
    struct Entry {
        std::string key;
        Value value;
    };
    using WarnFn = std::function<void(const std::string&)>;

    // path empty: an in-memory store that persists nothing (used by some tests).
    explicit SettingsStore(std::string path, WarnFn warn = {});
    ~SettingsStore();  // flushes and stops the writer thread
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    int32_t getInt(const std::string& key) const;
    float getFloat(const std::string& key) const;
    std::string getString(const std::string& key) const;
    bool has(const std::string& key) const;

    void setInt(const std::string& key, int32_t v);
    void setFloat(const std::string& key, float v);
    void setString(const std::string& key, const std::string& v);

    // Writes every pending change now, on the calling thread's behalf (blocks until committed).
    void flush();
    // Every stored key in key order.
    std::vector<Entry> entries() const;
    const std::string& path() const { return path_; }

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
    WarnFn warn_;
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
