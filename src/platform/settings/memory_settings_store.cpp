#include "platform/settings/memory_settings_store.h"

namespace sh {

namespace {

template <typename T>
T typed(const std::map<std::string, SettingsStore::Value, std::less<>>& values, std::string_view key) {
    auto it = values.find(key);
    if (it == values.end()) return T{};
    auto* v = std::get_if<T>(&it->second);
    return v ? *v : T{};
}

}  // namespace

int32_t MemorySettingsStore::getInt(std::string_view key) const { return typed<int32_t>(values_, key); }
float MemorySettingsStore::getFloat(std::string_view key) const { return typed<float>(values_, key); }
std::string MemorySettingsStore::getString(std::string_view key) const { return typed<std::string>(values_, key); }
bool MemorySettingsStore::has(std::string_view key) const { return values_.find(key) != values_.end(); }

std::unique_ptr<MemorySettingsStore> MemorySettingsStore::copyOf(const SettingsStore& from) {
    auto copy = std::make_unique<MemorySettingsStore>();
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
