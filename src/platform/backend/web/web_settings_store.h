#pragma once
// The browser's stored settings (SettingsStore's contract) in localStorage,
// under one key holding one JSON document:
//   {"version": 1, "values": {"coin": {"type": "int", "value": 120}, ...}}
// with floats written as their shortest text ("12.5", "nan", "inf") so every
// 32-bit value comes back exactly. localStorage writes are synchronous and
// whole: a page closed mid-game keeps the last document written.
//
// Write-behind: the first change after a commit schedules the next commit for
// 0.5 s after the previous one began; changes until then ride along. flush()
// writes at once (scene changes, the page being hidden or closed).
// A document that cannot be read is kept aside under "<key>.unreadable-<n>"
// with a warning and the game starts empty; an entry that does not decode is
// skipped with a warning. A failed write (storage full) warns once, keeps the
// changes and tries again at the next commit. Without any storage (a private
// window that refuses it) the store runs in memory and says so.
#include "platform/settings/memory_settings_store.h"

namespace sh::web {

class WebSettingsStore final : public MemorySettingsStore {
public:
    WebSettingsStore(std::string storageKey, WarnFn warn);
    ~WebSettingsStore() override;
    void flush() override;

private:
    void changed() override;
    void load();
    void commit();
    static void onTimer(void* self);

    std::string key_;
    bool persistent_ = false;
    bool pending_ = false;
    bool failing_ = false;
    long timer_ = 0;  // the scheduled commit, 0 when none
    double lastCommitMs_ = -1e9;
};

}  // namespace sh::web
