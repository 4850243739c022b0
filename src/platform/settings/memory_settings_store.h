#pragma once
// Stored settings held in memory: the typed reads and writes of the
// contract over one map. On its own it persists nothing (an engine without a
// device store, some tests); a platform's store builds on it and writes the
// map to the device in changed() and flush().
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/settings/settings_store.h"

namespace sh {

class MemorySettingsStore : public SettingsStore {
public:
    explicit MemorySettingsStore(WarnFn warn = {}) : SettingsStore(std::move(warn)) {}
    // A copy of every value `from` holds now, kept in memory only: what is written to it
    // never reaches `from` or the device.
    static std::unique_ptr<MemorySettingsStore> copyOf(const SettingsStore& from);

    void setInt(const std::string& key, int32_t v) override { set(key, v); }
    void setFloat(const std::string& key, float v) override { set(key, v); }
    void setString(const std::string& key, const std::string& v) override { set(key, v); }

    void flush() override {}
    std::vector<Entry> entries() const override;
    const std::string& path() const override { return path_; }

protected:
    using ValueMap = std::map<std::string, Value, std::less<>>;
    // Called after every write, with the map already changed.
    virtual void changed() {}
    const Value* find(std::string_view key) const override;

    ValueMap values_;
    std::string path_;

private:
    void set(const std::string& key, Value v);
};

}  // namespace sh
