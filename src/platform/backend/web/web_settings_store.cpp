#include "platform/backend/web/web_settings_store.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/core/number_text.h"

namespace sh::web {

namespace {

constexpr double kCommitIntervalMs = 500;

// localStorage through small JavaScript helpers; each reports a refusal instead of throwing.
// Returns a malloc'd copy of the item, or null when absent; *state: 0 fine, 1 no storage.
EM_JS(char*, shStorageGet, (const char* key, int* state), {
    try {
        const v = window.localStorage.getItem(UTF8ToString(key));
        HEAP32[state >> 2] = 0;
        if (v === null) return 0;
        const n = lengthBytesUTF8(v) + 1;
        const p = _malloc(n);
        stringToUTF8(v, p, n);
        return p;
    } catch (e) {
        HEAP32[state >> 2] = 1;
        return 0;
    }
});

// 0 written; otherwise the reason goes to the console and 1 comes back.
EM_JS(int, shStorageSet, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 0;
    } catch (e) {
        return 1;
    }
});

EM_JS(int, shStorageHas, (const char* key), {
    try {
        return window.localStorage.getItem(UTF8ToString(key)) !== null ? 1 : 0;
    } catch (e) {
        return 0;
    }
});

// A float's text as formatFloat writes it, "nan" and "inf" included; false when it is not one.
bool readFloat(const std::string& text, float& out) {
    if (text == "nan" || text == "-nan") {
        out = std::copysign(NAN, text[0] == '-' ? -1.0f : 1.0f);
        return true;
    }
    if (text == "inf" || text == "-inf") {
        out = text[0] == '-' ? -INFINITY : INFINITY;
        return true;
    }
    return parseFloat(text, out);
}

nlohmann::json encode(const SettingsStore::Value& v) {
    if (auto* i = std::get_if<int32_t>(&v)) return {{"type", "int"}, {"value", *i}};
    if (auto* f = std::get_if<float>(&v)) return {{"type", "float"}, {"value", formatFloat(*f)}};
    return {{"type", "string"}, {"value", std::get<std::string>(v)}};
}

// Empty `why` means it decoded.
SettingsStore::Value decode(const nlohmann::json& e, std::string& why) {
    if (!e.is_object() || !e.contains("type") || !e.contains("value") || !e["type"].is_string()) {
        why = "it is not an object with a type and a value";
        return int32_t{0};
    }
    const std::string type = e["type"];
    const nlohmann::json& v = e["value"];
    if (type == "int") {
        if (v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX)
            return static_cast<int32_t>(v.get<int64_t>());
        why = "its int value is not a whole number in the 32-bit range";
    } else if (type == "float") {
        float f = 0;
        if (v.is_string() && readFloat(v.get<std::string>(), f)) return f;
        why = "its float value is not a 32-bit float's text";
    } else if (type == "string") {
        if (v.is_string()) return v.get<std::string>();
        why = "its string value is not text";
    } else {
        why = "its type \"" + type + "\" is not int, float or string";
    }
    return int32_t{0};
}

}  // namespace

WebSettingsStore::WebSettingsStore(std::string storageKey, WarnFn warn)
    : MemorySettingsStore(std::move(warn)), key_(std::move(storageKey)) {
    path_ = "localStorage:" + key_;
    load();
}

WebSettingsStore::~WebSettingsStore() {
    if (timer_) emscripten_clear_timeout(timer_);
    flush();
}

void WebSettingsStore::load() {
    int state = 0;
    char* raw = shStorageGet(key_.c_str(), &state);
    if (state != 0) {
        warn("stored settings at " + path_ + " cannot be kept: the browser refuses its storage; changes last "
              "only until the page closes");
        return;
    }
    persistent_ = true;
    if (!raw) return;
    const std::string text(raw);
    std::free(raw);
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    std::string reason;
    if (doc.is_discarded()) reason = "not valid JSON";
    else if (!doc.is_object() || doc.value("version", 0) != 1 || !doc.contains("values") || !doc["values"].is_object())
        reason = "not a version 1 settings document";
    if (!reason.empty()) {
        std::string aside;
        for (int n = 1; aside.empty(); ++n)
            if (!shStorageHas((key_ + ".unreadable-" + std::to_string(n)).c_str()))
                aside = key_ + ".unreadable-" + std::to_string(n);
        if (shStorageSet(aside.c_str(), text.c_str()) != 0) {
            persistent_ = false;
            warn("stored settings at " + path_ + " could not be read (" + reason + ") nor kept aside; changes last "
                  "only until the page closes");
            return;
        }
        warn("stored settings at " + path_ + " could not be read (" + reason + "); kept as localStorage:" + aside +
              " and starting empty");
        return;
    }
    for (const auto& [key, entry] : doc["values"].items()) {
        std::string why;
        Value v = decode(entry, why);
        if (why.empty()) values_.insert_or_assign(key, std::move(v));
        else warn("stored setting \"" + key + "\" at " + path_ + " is ignored: " + why);
    }
}

void WebSettingsStore::changed() {
    if (!persistent_ || pending_) return;
    pending_ = true;
    const double wait = std::max(0.0, lastCommitMs_ + kCommitIntervalMs - emscripten_get_now());
    timer_ = emscripten_set_timeout(&WebSettingsStore::onTimer, wait, this);
}

void WebSettingsStore::onTimer(void* self) {
    auto* store = static_cast<WebSettingsStore*>(self);
    store->timer_ = 0;
    store->commit();
}

void WebSettingsStore::flush() {
    if (timer_) emscripten_clear_timeout(timer_);
    timer_ = 0;
    commit();
}

void WebSettingsStore::commit() {
    if (!pending_) return;
    lastCommitMs_ = emscripten_get_now();
    nlohmann::json values = nlohmann::json::object();
    for (const auto& [key, v] : values_) values[key] = encode(v);
    const nlohmann::json doc = {{"version", 1}, {"values", values}};
    if (shStorageSet(key_.c_str(), doc.dump().c_str()) == 0) {
        pending_ = failing_ = false;
        return;
    }
    if (!failing_) {
        failing_ = true;
        warn("stored settings at " + path_ + " could not be written (the browser's storage is full or refused); "
              "the changes are kept in memory and written again at the next commit");
    }
    // Still pending: the next change or flush tries again, and so does a commit in 0.5 s.
    timer_ = emscripten_set_timeout(&WebSettingsStore::onTimer, kCommitIntervalMs, this);
}

}  // namespace sh::web
