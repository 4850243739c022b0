#include "platform/settings/sqlite_settings_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

namespace sh {

// Reads the writer's bookkeeping, so tests can count commits instead of timing them.
struct SettingsStoreProbe {
    static uint64_t commits(SqliteSettingsStore& s) {
        std::lock_guard lock(s.mu_);
        return s.commits_;
    }
    static SqliteSettingsStore::Clock::time_point lastCommitStart(SqliteSettingsStore& s) {
        std::lock_guard lock(s.mu_);
        return s.lastCommitStart_;
    }
};

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Value = SqliteSettingsStore::Value;
using namespace std::chrono_literals;

struct Warnings {
    std::vector<std::string> lines;
    SqliteSettingsStore::WarnFn fn() {
        return [this](const std::string& text) { lines.push_back(text); };
    }
};

std::string describe(const Value& v) {
    std::ostringstream out;
    std::visit([&](const auto& x) { out << x; }, v);
    static const char* kTypes[] = {"int ", "float ", "string "};
    return kTypes[v.index()] + out.str();
}

// Floats compare by bits (so -0.0 and 0.0 differ); every NaN is the same NaN.
bool sameValue(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    if (auto* fa = std::get_if<float>(&a)) {
        float fb = std::get<float>(b);
        if (std::isnan(*fa) || std::isnan(fb)) return std::isnan(*fa) && std::isnan(fb);
        return std::memcmp(fa, &fb, sizeof fb) == 0;
    }
    return a == b;
}

void set(SqliteSettingsStore& store, const std::string& key, const Value& v) {
    if (auto* i = std::get_if<int32_t>(&v)) store.setInt(key, *i);
    if (auto* f = std::get_if<float>(&v)) store.setFloat(key, *f);
    if (auto* s = std::get_if<std::string>(&v)) store.setString(key, *s);
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

void execSql(const fs::path& db, const char* sql) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
}

// What another reader of the file sees right now, without the store's help.
std::optional<int64_t> intOnDisk(const fs::path& db, const char* key) {
    sqlite3* h = nullptr;
    std::optional<int64_t> out;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(h, "SELECT value FROM settings WHERE key = ?1", -1, &q, nullptr);
        sqlite3_bind_text(q, 1, key, -1, SQLITE_STATIC);
        if (q && sqlite3_step(q) == SQLITE_ROW) out = sqlite3_column_int64(q, 0);
        sqlite3_finalize(q);
    }
    sqlite3_close(h);
    return out;
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("settings_test." + std::to_string(getpid()) + "." + info->name());
        fs::remove_all(dir_);
        path_ = dir_ / "device" / "settings.db";  // the folder does not exist yet
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    fs::path path_;
};

TEST_F(SettingsStoreTest, ValuesOfEveryTypeSurviveReopeningInKeyOrder) {
    const std::vector<std::pair<std::string, Value>> written = {
        {"coin", int32_t{100}},
        {"careerProduct_2", std::numeric_limits<int32_t>::min()},
        {"careerProduct_10", std::numeric_limits<int32_t>::max()},
        {"PolicyAgreed", int32_t{-1}},
        {"musicvolume", 0.1f},
        {"negativeZero", -0.0f},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"huge", std::numeric_limits<float>::max()},
        {"up", std::numeric_limits<float>::infinity()},
        {"down", -std::numeric_limits<float>::infinity()},
        {"notANumber", std::numeric_limits<float>::quiet_NaN()},
        {"gameMode", std::string("CAREER")},
        {"empty", std::string()},
        {"bytes", std::string("nul\0inside \xff\xfe", 14)},
        {"long", std::string(20000, 'x')},
        {"_RemoveAds", int32_t{1}},
        {"Coins", 2.5f},
        {"Coins", std::string("retyped")},  // a later write of another type replaces the value
    };
    std::map<std::string, Value> expected;
    for (const auto& [key, value] : written) expected.insert_or_assign(key, value);

    Warnings warnings;
    {
        SqliteSettingsStore store(path_.string(), warnings.fn());
        for (const auto& [key, value] : written) set(store, key, value);
    }
    for (int reopening = 0; reopening < 2; ++reopening) {
        SqliteSettingsStore store(path_.string(), warnings.fn());
        auto entries = store.entries();
        ASSERT_EQ(entries.size(), expected.size());
        auto want = expected.begin();
        for (const auto& entry : entries) {
            EXPECT_EQ(entry.key, want->first);  // byte order: "Coins" < "_RemoveAds" < "careerProduct_10"
            EXPECT_TRUE(sameValue(entry.value, want->second))
                << entry.key << ": " << describe(entry.value) << " != " << describe(want->second);
            ++want;
        }
    }
    EXPECT_TRUE(warnings.lines.empty());
}

// A read under another type is a read of an absent key; each such key is warned about once
// per store, however often it is read.
TEST_F(SettingsStoreTest, AbsentKeysAndReadsUnderAnotherTypeYieldTheDefault) {
    struct Case {
        const char* key;
        bool present;
        int32_t asInt;
        float asFloat;
        const char* asString;
    };
    const Case cases[] = {
        {"coin", true, 250, 0.0f, ""},
        {"SOUND", true, 0, 2.0f, ""},
        {"gameMode", true, 0, 0.0f, "FREEPLAY"},
        {"emptyText", true, 0, 0.0f, ""},
        {"userLevelAdvance", false, 0, 0.0f, ""},
        {"COIN", false, 0, 0.0f, ""},  // keys are case-sensitive
    };
    Warnings warnings;
    for (bool onDisk : {false, true}) {
        const std::string path = onDisk ? path_.string() : std::string();
        auto store = std::make_unique<SqliteSettingsStore>(path, warnings.fn());
        store->setInt("coin", 250);
        store->setFloat("SOUND", 2.0f);
        store->setString("gameMode", "FREEPLAY");
        store->setString("emptyText", "");
        if (onDisk) {
            store.reset();
            store = std::make_unique<SqliteSettingsStore>(path, warnings.fn());
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.key) + (onDisk ? " reopened from disk" : " in memory"));
            EXPECT_EQ(store->has(c.key), c.present);
            EXPECT_EQ(store->getInt(c.key), c.asInt);
            EXPECT_EQ(store->getFloat(c.key), c.asFloat);
            EXPECT_EQ(store->getString(c.key), c.asString);
            EXPECT_EQ(store->getInt(c.key, -7), c.present && c.asInt ? c.asInt : -7) << "the reader's absent value";
        }
        const std::string at = onDisk ? " at " + path : "";
        const std::vector<std::string> once = {
            "stored setting \"coin\"" + at + " holds an int where a float is read; it is read as absent",
            "stored setting \"SOUND\"" + at + " holds a float where an int is read; it is read as absent",
            "stored setting \"gameMode\"" + at + " holds a string where an int is read; it is read as absent",
            "stored setting \"emptyText\"" + at + " holds a string where an int is read; it is read as absent",
        };
        EXPECT_EQ(warnings.lines, once);
        warnings.lines.clear();
        EXPECT_EQ(store->typeOf("coin"), SettingsStore::Type::Int);
        EXPECT_EQ(store->typeOf("SOUND"), SettingsStore::Type::Float);
        EXPECT_EQ(store->typeOf("gameMode"), SettingsStore::Type::String);
        EXPECT_EQ(store->typeOf("userLevelAdvance"), std::nullopt);
        EXPECT_TRUE(warnings.lines.empty()) << "typeOf is no read";
    }
}

// The child writes counter values as fast as it can and logs, after each write, which value it
// wrote and how many commits its store had finished by then (one "value commits" line, synced
// to disk), until it is killed.
[[noreturn]] void runCounterChild(const std::string& storePath, const std::string& logPath) {
    int fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    if (fd < 0) _exit(3);
    SqliteSettingsStore store(storePath, [](const std::string&) { _exit(4); });
    for (int32_t i = 1;; ++i) {
        store.setInt("counter", i);
        const auto commits = static_cast<unsigned long long>(SettingsStoreProbe::commits(store));
        char line[64];
        int n = std::snprintf(line, sizeof line, "%d %llu\n", i, commits);
        if (::write(fd, line, static_cast<size_t>(n)) != n || ::fdatasync(fd) != 0) _exit(5);
    }
}

struct Written {
    int32_t value;
    uint64_t commits;  // commits finished when the value had been written
};

std::vector<Written> readCounterLog(const fs::path& logPath) {
    std::vector<Written> out;
    std::string text = readFile(logPath);
    std::istringstream lines(text.substr(0, text.rfind('\n') + 1));  // a torn last line is dropped
    int32_t value = 0;
    unsigned long long commits = 0;
    while (lines >> value >> commits) out.push_back({value, commits});
    return out;
}

// Counted in commits, not in time, so it holds on a machine of any speed: a value written
// while the store had finished c commits is in the batch of commit c + 2 at the latest
// (commit c + 1 may have taken its batch just before the write; the next one cannot), so
// once c + 2 commits are done it is on disk whatever happens to the process.
TEST_F(SettingsStoreTest, KilledWriterLeavesACleanStoreWithEveryCommittedWrite) {
    fs::create_directories(dir_);
    const fs::path logPath = dir_ / "written.log";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) runCounterChild(path_.string(), logPath.string());

    // A bound only for a writer that never commits: a slow machine just takes longer.
    auto waitFrom = Clock::now();
    auto committed = [&] {
        auto log = readCounterLog(logPath);
        return !log.empty() && log.back().commits >= log.front().commits + 3;
    };
    while (!committed() && Clock::now() - waitFrom < 300s) std::this_thread::sleep_for(5ms);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended by itself: " << status;

    auto log = readCounterLog(logPath);
    ASSERT_FALSE(log.empty());
    ASSERT_GE(log.back().commits, log.front().commits + 3) << "the writer never committed";
    int32_t mustHave = 0;
    for (const Written& w : log)
        if (w.commits + 2 <= log.back().commits) mustHave = std::max(mustHave, w.value);
    ASSERT_GT(mustHave, 0);

    Warnings warnings;
    SqliteSettingsStore store(path_.string(), warnings.fn());
    EXPECT_TRUE(warnings.lines.empty()) << warnings.lines.front();
    EXPECT_GE(store.getInt("counter"), mustHave);
    EXPECT_LE(store.getInt("counter"), log.back().value + 1);  // at most the one not logged yet
    EXPECT_FALSE(fs::exists(path_.string() + ".unreadable-1"));
}

struct UnreadableCase {
    const char* name;
    std::function<void(const fs::path&)> make;  // writes the file (and any siblings) at the path
    const char* reason;                         // null: whatever SQLite says
    const char* asideName;
};

TEST_F(SettingsStoreTest, UnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
    const UnreadableCase cases[] = {
        {"random bytes", [](const fs::path& p) { writeFile(p, randomBytes(4096, 1)); }, "not an SQLite database",
         ".unreadable-1"},
        {"random bytes with a journal, earlier copies aside",
         [](const fs::path& p) {
             writeFile(p, randomBytes(3000, 2));
             writeFile(p.string() + "-journal", randomBytes(512, 3));
             writeFile(p.string() + ".unreadable-1", "older copy");
             writeFile(p.string() + ".unreadable-2-wal", "older journal");
         },
         "not an SQLite database", ".unreadable-3"},
        {"another program's database",
         [](const fs::path& p) { execSql(p, "CREATE TABLE scores(name TEXT, points INTEGER)"); },
         "it holds other data and no settings table", ".unreadable-1"},
        {"a settings table of another shape",
         [](const fs::path& p) { execSql(p, "CREATE TABLE settings(key TEXT PRIMARY KEY, value)"); },
         "its settings table is not laid out as key, type, value", ".unreadable-1"},
        {"a store with a damaged table page",
         [](const fs::path& p) {
             {
                 SqliteSettingsStore store(p.string());
                 for (int i = 0; i < 300; ++i) store.setString("key" + std::to_string(i), std::string(40, 'v'));
             }
             std::string bytes = readFile(p);
             ASSERT_GT(bytes.size(), 3 * 4096u);
             bytes.replace(4096, 4096, randomBytes(4096, 4));  // page 2: the first table's root
             writeFile(p, bytes);
         },
         nullptr, ".unreadable-1"},
        {"a store whose schema format SQLite does not know",
         [](const fs::path& p) {
             { SqliteSettingsStore(p.string()).setInt("coin", 7); }
             std::string bytes = readFile(p);
             bytes.replace(44, 4, std::string("\0\0\0\x09", 4));  // the schema format number
             writeFile(p, bytes);
         },
         "unsupported file format", ".unreadable-1"},
    };
    for (const UnreadableCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(path_.parent_path());
        c.make(path_);
        std::map<fs::path, std::string> before;
        for (const auto& f : fs::directory_iterator(path_.parent_path())) before[f.path()] = readFile(f.path());

        Warnings warnings;
        {
            SqliteSettingsStore store(path_.string(), warnings.fn());
            EXPECT_TRUE(store.entries().empty());
            store.setInt("coin", 100);
        }
        const std::string aside = path_.string() + c.asideName;
        ASSERT_EQ(warnings.lines.size(), 1u);
        const std::string head = "stored settings at " + path_.string() + " could not be read (";
        const std::string tail = "); kept as " + aside + " and starting empty";
        const std::string& line = warnings.lines[0];
        if (c.reason) {
            EXPECT_EQ(line, head + c.reason + tail);
        } else {
            EXPECT_EQ(line.rfind(head, 0), 0u) << line;
            ASSERT_GT(line.size(), head.size() + tail.size()) << line;
            EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
        }
        // Every file that was there is still there, byte for byte, under its new or old name.
        for (const auto& [file, bytes] : before) {
            std::string name = file.string();
            if (name.rfind(path_.string(), 0) == 0 && name.find(".unreadable-") == std::string::npos)
                name = aside + name.substr(path_.string().size());
            EXPECT_EQ(readFile(name), bytes) << name;
        }
        SqliteSettingsStore reopened(path_.string(), warnings.fn());
        EXPECT_EQ(warnings.lines.size(), 1u);
        ASSERT_EQ(reopened.entries().size(), 1u);
        EXPECT_EQ(reopened.getInt("coin"), 100);
    }
}

TEST_F(SettingsStoreTest, WritesWithinHalfASecondShareOneCommit) {
    using Probe = SettingsStoreProbe;
    SqliteSettingsStore store(path_.string());
    store.setInt("counter", 0);
    store.flush();
    const uint64_t before = Probe::commits(store);
    const Clock::time_point flushedAt = Probe::lastCommitStart(store);

    constexpr int32_t kWrites = 1000;
    for (int32_t i = 1; i <= kWrites; ++i) store.setInt("counter", i);
    const Clock::time_point writtenBy = Clock::now();

    // The writer commits on its own; wait until the file holds the last value (the bound is
    // for a broken writer only: a slow machine just takes longer).
    while (intOnDisk(path_, "counter") != kWrites && Clock::now() - writtenBy < 300s) std::this_thread::sleep_for(5ms);
    ASSERT_EQ(intOnDisk(path_, "counter"), kWrites);

    const uint64_t commits = Probe::commits(store) - before;
    // Each commit begins at least 0.5 s after the one before, so writes that took less than
    // 0.5 s since the flush went in a single commit (more only on a machine that slow).
    const auto windows = static_cast<uint64_t>((writtenBy - flushedAt) / 500ms);
    EXPECT_GE(commits, 1u);
    EXPECT_LE(commits, 1 + windows);
    EXPECT_GE(Probe::lastCommitStart(store) - flushedAt, commits * 500ms);
}

TEST_F(SettingsStoreTest, FailedWriteWarnsOnceKeepsValuesAndSucceedsLater) {
    Warnings warnings;
    {
        SqliteSettingsStore store(path_.string(), warnings.fn());
        store.setInt("coin", 1);
        store.flush();

        // No file may grow past 0 bytes: every commit fails as on a full disk.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        auto savedHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit none = saved;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
        store.setInt("coin", 2);
        store.setString("gameMode", "CAREER");
        store.flush();
        const size_t afterFirstFailure = warnings.lines.size();
        store.setInt("coin", 3);
        store.flush();
        const size_t afterSecondFailure = warnings.lines.size();
        const int32_t coinInMemory = store.getInt("coin");
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, savedHandler);

        ASSERT_EQ(afterFirstFailure, 1u);
        EXPECT_EQ(afterSecondFailure, 1u);
        const std::string head = "stored settings at " + path_.string() + " could not be written (";
        EXPECT_EQ(warnings.lines[0].rfind(head, 0), 0u) << warnings.lines[0];
        EXPECT_EQ(coinInMemory, 3);
        // The writer tries again by itself.
        auto restoredAt = Clock::now();
        while (intOnDisk(path_, "coin") != 3 && Clock::now() - restoredAt < 300s) std::this_thread::sleep_for(5ms);
        EXPECT_EQ(intOnDisk(path_, "coin"), 3);
    }
    EXPECT_EQ(warnings.lines.size(), 1u);
    SqliteSettingsStore reopened(path_.string(), warnings.fn());
    EXPECT_EQ(reopened.getInt("coin"), 3);
    EXPECT_EQ(reopened.getString("gameMode"), "CAREER");
    EXPECT_EQ(warnings.lines.size(), 1u);
}

}  // namespace
}  // namespace sh
