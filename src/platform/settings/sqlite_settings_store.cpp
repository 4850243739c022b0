// The settings store: in-memory maps in front of one SQLite table.
//
//   open        folder, header check, integrity and layout checks, moving an unreadable file aside
//   load        rows into the map; a row that does not decode is skipped with a warning
//   reads/writes the map under mu_; writes also go into the pending set
//   writer      wakes on the first pending change, waits until 0.5 s after the last commit
//               began, commits the whole pending set in one transaction
//   warnings    queued by the writer, delivered on the next caller's thread
//
// Table: settings(key TEXT PRIMARY KEY, type TEXT, value) with type "int" (INTEGER value),
// "float" (REAL value; a 32-bit float widens to a double exactly; NaN, which SQLite cannot
// hold as a REAL, is stored as NULL) or "string" (TEXT value).
#include "platform/settings/sqlite_settings_store.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace sh {
namespace {

namespace fs = std::filesystem;

constexpr auto kCommitInterval = std::chrono::milliseconds(500);
constexpr int kBusyTimeoutMs = 2000;
constexpr const char* kSiblings[] = {"-wal", "-journal", "-shm"};

// One-off statement for the open checks; the commit path keeps its own prepared statements.
class Query {
public:
    Query(sqlite3* db, const char* sql) : rc_(sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr)) {}
    ~Query() { sqlite3_finalize(stmt_); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    bool prepared() const { return stmt_ != nullptr; }
    int step() { return rc_ = sqlite3_step(stmt_); }
    int rc() const { return rc_; }
    sqlite3_stmt* get() const { return stmt_; }
    std::string text(int col) const {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_;
};

// Codes that mean "this file is not (or no longer) a store we can read", as opposed to
// "the file is there but we cannot get at it now" (locked, no permission, I/O error).
bool isUnreadableCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string errorText(sqlite3* db, int rc) { return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc); }

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// integrity_check reports "*** in database main ***" and then one problem a line; the
// warning names the first problem only.
std::string firstProblem(const std::string& verdict) {
    std::istringstream lines(verdict);
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty() && line.rfind("***", 0) != 0) return line;
    return verdict;
}

enum class HeaderCheck { fine, foreign, unreachable };

// A non-empty file that does not begin with SQLite's header is not handed to SQLite at all:
// SQLite would take a stray journal beside it for its own and play it back or remove it.
HeaderCheck checkHeader(const std::string& path, std::string& reason) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return HeaderCheck::fine;
    if (!fs::is_regular_file(path, ec)) {
        reason = "it is not a regular file";
        return HeaderCheck::unreachable;
    }
    auto size = fs::file_size(path, ec);
    if (ec) {
        reason = ec.message();
        return HeaderCheck::unreachable;
    }
    if (size == 0) return HeaderCheck::fine;  // SQLite's own fresh file: nothing to keep
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = std::string("it cannot be read: ") + std::strerror(errno);
        return HeaderCheck::unreachable;
    }
    static const char kMagic[16] = "SQLite format 3";  // 15 letters and the terminating zero
    char head[16] = {};
    in.read(head, sizeof head);
    if (size < 100 || in.gcount() != sizeof head || std::memcmp(head, kMagic, sizeof head) != 0) {
        reason = "not an SQLite database";
        return HeaderCheck::foreign;
    }
    return HeaderCheck::fine;
}

const char* typeName(const SqliteSettingsStore::Value& v) {
    switch (v.index()) {
        case 0: return "int";
        case 1: return "float";
        default: return "string";
    }
}

// Decodes one row's value by its type name; empty `why` means it decoded.
SqliteSettingsStore::Value decodeValue(sqlite3_stmt* row, const std::string& type, std::string& why) {
    int col = sqlite3_column_type(row, 2);
    if (type == "int") {
        sqlite3_int64 n = sqlite3_column_int64(row, 2);
        if (col == SQLITE_INTEGER && n >= INT32_MIN && n <= INT32_MAX) return static_cast<int32_t>(n);
        why = "its int value is not a whole number in the 32-bit range";
    } else if (type == "float") {
        if (col == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
        double d = sqlite3_column_double(row, 2);
        bool number = col == SQLITE_INTEGER || col == SQLITE_FLOAT;
        if (number && (!std::isfinite(d) || std::fabs(d) <= std::numeric_limits<float>::max()))
            return static_cast<float>(d);
        why = "its float value is not a number in the 32-bit float range";
    } else if (type == "string") {
        if (col == SQLITE_TEXT) {
            auto* p = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
            return std::string(p, static_cast<size_t>(sqlite3_column_bytes(row, 2)));
        }
        why = "its string value is not text";
    } else {
        why = "its type \"" + type + "\" is not int, float or string";
    }
    return int32_t{0};
}

int bindValue(sqlite3_stmt* stmt, int index, const SqliteSettingsStore::Value& v) {
    if (auto* i = std::get_if<int32_t>(&v)) return sqlite3_bind_int64(stmt, index, *i);
    if (auto* f = std::get_if<float>(&v)) {
        if (std::isnan(*f)) return sqlite3_bind_null(stmt, index);
        return sqlite3_bind_double(stmt, index, static_cast<double>(*f));
    }
    const auto& s = std::get<std::string>(v);
    return sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
}

}  // namespace

SqliteSettingsStore::SqliteSettingsStore(std::string path, WarnFn warn)
    : SettingsStore(std::move(warn)), path_(std::move(path)) {
    bool persistent = !path_.empty() && open();
    deliverWarnings();
    if (persistent) writer_ = std::thread(&SqliteSettingsStore::writerLoop, this);
}

SqliteSettingsStore::~SqliteSettingsStore() {
    if (writer_.joinable()) {
        {
            std::lock_guard lock(mu_);
            stop_ = true;
        }
        cv_.notify_all();
        writer_.join();
    }
    if (db_) writePending();
    closeDb();
    deliverWarnings();
}

// The pointer stays good after the lock is let go: values_ changes only in set(), on the
// caller's thread (the writer works on the pending set alone).
const SqliteSettingsStore::Value* SqliteSettingsStore::find(std::string_view key) const {
    deliverWarningsIfAny();
    std::lock_guard lock(mu_);
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void SqliteSettingsStore::setInt(const std::string& key, int32_t v) { set(key, v); }
void SqliteSettingsStore::setFloat(const std::string& key, float v) { set(key, v); }
void SqliteSettingsStore::setString(const std::string& key, const std::string& v) { set(key, v); }

void SqliteSettingsStore::set(const std::string& key, Value v) {
    deliverWarningsIfAny();
    bool wake = false;
    {
        std::lock_guard lock(mu_);
        if (db_) {
            // Only the first change after a commit wakes the writer; later ones ride along.
            wake = pending_.empty();
            pending_.insert_or_assign(key, v);
        }
        values_.insert_or_assign(key, std::move(v));
    }
    if (wake) cv_.notify_one();
}

void SqliteSettingsStore::flush() {
    deliverWarningsIfAny();
    if (db_) writePending();
    deliverWarningsIfAny();
}

std::vector<SqliteSettingsStore::Entry> SqliteSettingsStore::entries() const {
    deliverWarningsIfAny();
    std::lock_guard lock(mu_);
    std::vector<Entry> out;
    out.reserve(values_.size());
    for (const auto& [key, value] : values_) out.push_back({key, value});
    return out;
}

void SqliteSettingsStore::writerLoop() {
    std::unique_lock lock(mu_);
    for (;;) {
        cv_.wait(lock, [this] { return stop_ || !pending_.empty(); });
        if (stop_) return;
        // Changes arriving during this wait join the same commit.
        cv_.wait_until(lock, lastCommitStart_ + kCommitInterval, [this] { return stop_; });
        if (stop_) return;  // the destructor commits what is left
        lock.unlock();
        writePending();
        lock.lock();
    }
}

void SqliteSettingsStore::writePending() {
    // Taking the batch under dbMu_ keeps an older batch from landing after a newer one.
    std::lock_guard dbLock(dbMu_);
    ValueMap batch;
    {
        std::lock_guard lock(mu_);
        if (pending_.empty()) return;
        batch.swap(pending_);
        lastCommitStart_ = Clock::now();
    }
    std::string error;
    bool ok = commitBatch(batch, error);
    std::lock_guard lock(mu_);
    if (ok) {
        ++commits_;
        failing_ = false;
        return;
    }
    // Keep the failed values for the next attempt; a newer pending value of the same key wins.
    // A failed flush() leaves the writer asleep on an empty set, and later writes do not wake
    // it (the set is no longer empty), so wake it here.
    pending_.merge(batch);
    cv_.notify_one();
    if (!failing_) {
        failing_ = true;
        warnings_.push_back("stored settings at " + path_ + " could not be written (" + error +
                            "); the changes are kept in memory and written again at the next commit");
        warningsWaiting_.store(true, std::memory_order_relaxed);
    }
}

bool SqliteSettingsStore::commitBatch(const ValueMap& batch, std::string& error) {
    auto run = [](sqlite3_stmt* stmt) {
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        return rc == SQLITE_DONE;
    };
    bool ok = run(begin_);
    for (auto it = batch.begin(); ok && it != batch.end(); ++it) {
        sqlite3_bind_text64(upsert_, 1, it->first.data(), it->first.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_text(upsert_, 2, typeName(it->second), -1, SQLITE_STATIC);
        ok = bindValue(upsert_, 3, it->second) == SQLITE_OK && run(upsert_);
    }
    ok = ok && run(commit_);
    sqlite3_clear_bindings(upsert_);  // the bound texts point into the batch
    if (ok) return true;
    error = sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) run(rollback_);
    return false;
}

void SqliteSettingsStore::queueWarning(std::string text) {
    std::lock_guard lock(mu_);
    warnings_.push_back(std::move(text));
    warningsWaiting_.store(true, std::memory_order_relaxed);
}

void SqliteSettingsStore::deliverWarnings() const {
    std::vector<std::string> out;
    {
        std::lock_guard lock(mu_);
        out.swap(warnings_);
        warningsWaiting_.store(false, std::memory_order_relaxed);
    }
    for (const auto& text : out) warn(text);
}

bool SqliteSettingsStore::open() {
    std::error_code ec;
    fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    const std::string memoryOnly = "; changes last only until the game closes";
    if (ec) {
        queueWarning("stored settings at " + path_ + " cannot be kept: its folder could not be created (" +
                     ec.message() + ")" + memoryOnly);
        return false;
    }
    std::string reason;
    OpenResult result = tryOpen(reason);
    if (result == OpenResult::unreadable) {
        closeDb();
        std::string moveError;
        std::string aside = moveAside(moveError);
        if (aside.empty()) {
            queueWarning("stored settings at " + path_ + " could not be read (" + reason + ") nor moved aside (" +
                         moveError + ")" + memoryOnly);
            return false;
        }
        queueWarning("stored settings at " + path_ + " could not be read (" + reason + "); kept as " + aside +
                     " and starting empty");
        result = tryOpen(reason);
    }
    if (result != OpenResult::ok) {
        closeDb();
        values_.clear();
        queueWarning("stored settings at " + path_ + " could not be opened (" + reason + ")" + memoryOnly);
        return false;
    }
    return true;
}

SqliteSettingsStore::OpenResult SqliteSettingsStore::tryOpen(std::string& reason) {
    values_.clear();
    switch (checkHeader(path_, reason)) {
        case HeaderCheck::foreign: return OpenResult::unreadable;
        case HeaderCheck::unreachable: return OpenResult::failed;
        case HeaderCheck::fine: break;
    }
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        reason = errorText(db_, rc);
        return isUnreadableCode(rc) ? OpenResult::unreadable : OpenResult::failed;
    }
    // Until the file has passed its checks, closing must not fold a journal into it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    OpenResult result = checkStore(reason);
    if (result != OpenResult::ok) return result;
    loadValues();
    result = prepareStatements(reason);
    if (result == OpenResult::ok) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return result;
}

SqliteSettingsStore::OpenResult SqliteSettingsStore::checkStore(std::string& reason) {
    {
        Query check(db_, "PRAGMA integrity_check");
        int rc = check.prepared() ? check.step() : check.rc();
        if (rc != SQLITE_ROW) {
            reason = errorText(db_, rc);
            // A plain error here comes from the file's own bytes (a schema format SQLite
            // does not know, say): the file will never read, so it goes aside like a
            // damaged one, or nothing would ever be stored again.
            const bool unreadable = isUnreadableCode(rc) || (rc & 0xff) == SQLITE_ERROR;
            return unreadable ? OpenResult::unreadable : OpenResult::failed;
        }
        std::string verdict = check.text(0);
        if (verdict != "ok") {
            reason = "integrity check: " + firstProblem(verdict);
            return OpenResult::unreadable;
        }
    }
    OpenResult layout = checkLayout(reason);
    if (layout != OpenResult::ok) return layout;
    // WAL keeps commits cheap (no sync per commit) and whole across a killed process; where
    // the file system cannot share memory for it, SQLite stays on its rollback journal.
    Query wal(db_, "PRAGMA journal_mode = WAL");
    bool isWal = wal.prepared() && wal.step() == SQLITE_ROW && lower(wal.text(0)) == "wal";
    Query sync(db_, isWal ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL");
    if (!sync.prepared() || sync.step() != SQLITE_DONE) {
        reason = errorText(db_, sync.rc());
        return OpenResult::failed;
    }
    return OpenResult::ok;
}

// The table must be exactly ours: any other shape is someone else's file or a damaged one.
SqliteSettingsStore::OpenResult SqliteSettingsStore::checkLayout(std::string& reason) {
    int rc = SQLITE_OK;
    auto count = [this, &rc](const char* sql) {
        Query q(db_, sql);
        rc = q.prepared() ? q.step() : q.rc();
        return rc == SQLITE_ROW ? sqlite3_column_int64(q.get(), 0) : -1;
    };
    auto failure = [this, &rc, &reason] {
        reason = errorText(db_, rc);
        return isUnreadableCode(rc) ? OpenResult::unreadable : OpenResult::failed;
    };
    auto ours = count("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'settings'");
    if (ours < 0) return failure();
    if (ours == 0) {
        auto others = count("SELECT count(*) FROM sqlite_master");
        if (others < 0) return failure();
        if (others > 0) {
            reason = "it holds other data and no settings table";
            return OpenResult::unreadable;
        }
        Query create(db_, "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)");
        rc = create.prepared() ? create.step() : create.rc();
        return rc == SQLITE_DONE ? OpenResult::ok : failure();
    }
    // table_info rows: cid, name, declared type, notnull, default, position in the primary key.
    Query info(db_, "PRAGMA table_info(settings)");
    std::string layout;
    while (info.prepared() && info.step() == SQLITE_ROW)
        layout += info.text(1) + ":" + lower(info.text(2)) + ":" + info.text(5) + ";";
    if (info.rc() != SQLITE_DONE) {
        rc = info.rc();
        return failure();
    }
    if (layout != "key:text:1;type:text:0;value::0;") {
        reason = "its settings table is not laid out as key, type, value";
        return OpenResult::unreadable;
    }
    return OpenResult::ok;
}

void SqliteSettingsStore::loadValues() {
    Query rows(db_, "SELECT key, type, value FROM settings");
    while (rows.prepared() && rows.step() == SQLITE_ROW) {
        std::string key = rows.text(0);
        std::string why;
        if (sqlite3_column_type(rows.get(), 0) != SQLITE_TEXT) {
            why = "its key is not text";
        } else {
            Value value = decodeValue(rows.get(), rows.text(1), why);
            if (why.empty()) values_.insert_or_assign(std::move(key), std::move(value));
        }
        if (!why.empty()) queueWarning("stored setting \"" + key + "\" at " + path_ + " is ignored: " + why);
    }
}

SqliteSettingsStore::OpenResult SqliteSettingsStore::prepareStatements(std::string& reason) {
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&begin_, "BEGIN IMMEDIATE"},
        {&upsert_, "INSERT OR REPLACE INTO settings(key, type, value) VALUES(?1, ?2, ?3)"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
    };
    for (const auto& [stmt, sql] : statements) {
        int rc = sqlite3_prepare_v2(db_, sql, -1, stmt, nullptr);
        if (rc != SQLITE_OK) {
            reason = errorText(db_, rc);
            return OpenResult::failed;
        }
    }
    return OpenResult::ok;
}

// Renames the file and its journal siblings to the first free "<path>.unreadable-<n>";
// returns the new path, or empty with `error` set.
std::string SqliteSettingsStore::moveAside(std::string& error) const {
    std::error_code ec;
    for (int n = 1;; ++n) {
        std::string aside = path_ + ".unreadable-" + std::to_string(n);
        bool taken = fs::exists(aside, ec);
        for (const char* suffix : kSiblings) taken = taken || fs::exists(aside + suffix, ec);
        if (taken) continue;
        fs::rename(path_, aside, ec);
        if (ec) {
            error = ec.message();
            return {};
        }
        for (const char* suffix : kSiblings) {
            if (fs::exists(path_ + suffix, ec)) fs::rename(path_ + suffix, aside + suffix, ec);
            if (ec) {
                error = "its " + std::string(suffix + 1) + " file stayed behind: " + ec.message() +
                        "; the file itself is now " + aside;
                return {};
            }
        }
        return aside;
    }
}

void SqliteSettingsStore::closeDb() {
    for (sqlite3_stmt** stmt : {&begin_, &upsert_, &commit_, &rollback_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

}  // namespace sh
