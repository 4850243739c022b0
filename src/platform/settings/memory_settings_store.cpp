/*
 * Keeps settings in an ordered map, with writes reported through changed() once the map holds
 * them.
 */
#include "platform/settings/memory_settings_store.h"

namespace sh {

const SettingsStore::Value* MemorySettingsStore::find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

std::unique_ptr<MemorySettingsStore> MemorySettingsStore::copyOf(const SettingsStore& from) {
    auto copy = std::make_unique<MemorySettingsStore>();
    // entries() returns a fresh list, so moving out of it leaves the source intact. Filling
    // values_ directly bypasses set(), so changed() isn't called for copied values.
    for (auto& e : from.entries()) copy->values_.insert_or_assign(std::move(e.key), std::move(e.value));
    return copy;
}

void MemorySettingsStore::set(const std::string& key, Value v) {
    values_.insert_or_assign(key, std::move(v));
    changed();
}

std::vector<SettingsStore::Entry> MemorySettingsStore::entries() const {
    std::vector<Entry> out;
    out.reserve(values_.size());
    for (const auto& [key, value] : values_) out.push_back({key, value});
    return out;
}

}  // namespace sh
