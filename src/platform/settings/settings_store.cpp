/*
 * Reads typed settings on top of find(), which the concrete store supplies. The getters go through
 * typed(), which gives null for a missing key or another type, and they then return the caller's
 * fallback.
 */
#include "platform/settings/settings_store.h"

#include <cstdio>

#include "platform/core/types.h"

namespace sh {

namespace {

// The names must stay in the order of Value's alternatives, since the index comes from
// Value::index().
const char* typeName(size_t index) {
    static const char* kNames[] = {"an int", "a float", "a string"};
    return kNames[index];
}

}  // namespace

// No conversion takes place: a stored int 3 read through getFloat() yields the fallback and a
// warning.
template <typename T>
const T* SettingsStore::typed(std::string_view key) const {
    const Value* v = find(key);
    if (!v) return nullptr;
    if (const T* value = std::get_if<T>(v)) return value;
    // Reported once per key: a mistyped key read every frame warns once, not every frame.
    if (mistyped_.find(key) == mistyped_.end()) {
        mistyped_.emplace(key);
        const std::string where = path().empty() ? "" : " at " + path();
        // An empty Value of type T is built here just to learn T's index for the message.
        warn("stored setting \"" + printable(std::string(key)) + "\"" + where + " holds " + typeName(v->index()) +
             " where " + typeName(Value(std::in_place_type<T>).index()) + " is read; it is read as absent");
    }
    return nullptr;
}

int32_t SettingsStore::getInt(std::string_view key, int32_t absent) const {
    const int32_t* v = typed<int32_t>(key);
    return v ? *v : absent;
}

float SettingsStore::getFloat(std::string_view key, float absent) const {
    const float* v = typed<float>(key);
    return v ? *v : absent;
}

std::string SettingsStore::getString(std::string_view key, std::string_view absent) const {
    const std::string* v = typed<std::string>(key);
    return v ? *v : std::string(absent);
}

std::optional<SettingsStore::Type> SettingsStore::typeOf(std::string_view key) const {
    const Value* v = find(key);
    if (!v) return std::nullopt;
    // Holds only while Type's enumerators follow the order of Value's alternatives.
    return static_cast<Type>(v->index());
}

void SettingsStore::warn(const std::string& text) const {
    if (warn_)
        warn_(text);
    else
        std::fprintf(stderr, "warning: %s\n", text.c_str());
}

}  // namespace sh
