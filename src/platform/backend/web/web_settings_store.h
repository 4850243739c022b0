#pragma once
// The browser's stored settings (SettingsStore's contract), one JSON document
//   {"version": 1, "written": 1718000000000, "values": {"coin": {"type": "int", "value": 120}, ...}}
// with floats written as their shortest text ("12.5", "nan", "inf") so every
// 32-bit value comes back exactly, kept in two places under the store's key:
//   - IndexedDB, the record: each commit is a transaction with strict
//     durability, which completes only once the document is on disk, so a
//     crash of the browser right after keeps it;
//   - localStorage, the synchronous copy: written in the same commit, and the
//     one write sure to happen when the page is hidden or closed (an
//     IndexedDB transaction begun then may never finish).
// "written" (ms since 1970, growing with every commit) says which is newer:
// at start the newer readable copy wins and the other is brought level at
// once. A document without it (the store before IndexedDB kept only
// localStorage) counts as the oldest, so it is read and moved over.
//
// The store is synchronous and IndexedDB is not: the page reads the record
// before main() runs (web/stored_settings.js, a run dependency in preRun),
// and this store finds it there. A browser without IndexedDB leaves the
// store on localStorage alone, with a warning.
//
// Write-behind: the first change after a commit schedules the next commit for
// 0.5 s after the previous one began; changes until then ride along. flush()
// writes at once (scene changes, the page being hidden or closed). A commit
// whose values equal those last written writes nothing.
// A copy that is not a version 1 settings document is kept aside where it was,
// under "<key>.unreadable-<n>", with a warning; an entry that does not decode
// (a value out of its type's range, a key or text that is not Unicode text) is
// skipped with a warning and the others are kept. A failed write warns once,
// keeps the changes and tries again at the next commit. Without any storage
// (a private window that refuses it) the store runs in memory and says so.
#include "platform/settings/memory_settings_store.h"

namespace sh::web {

class WebSettingsStore final : public MemorySettingsStore {
public:
    WebSettingsStore(std::string storageKey, WarnFn warn);
    ~WebSettingsStore() override;
    void flush() override;

private:
    struct Copy;  // one copy of the document as found at start
    void changed() override;
    void load();
    Copy read(int area) const;
    void keepAside(const Copy& copy, const Copy* used);
    void commit();
    void recordOutcome(int kind, bool ok, const std::string& why);
    std::string where(int area) const;
    static void onTimer(void* self);
    static void onRecordOutcome(void* self, int kind, int ok, const char* why);

    std::string key_;
    bool on_[2] = {false, false};       // the areas in use: localStorage, IndexedDB
    bool failing_[2] = {false, false};  // warned of a failed write, until one succeeds
    bool pending_ = false;
    long timer_ = 0;  // the scheduled commit, 0 when none
    double lastCommitMs_ = -1e9;
    long long written_ = 0;     // the newest "written" seen or given
    std::string storedValues_;  // the values as last written to every area; empty: unknown
};

}  // namespace sh::web
