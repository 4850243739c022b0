// The web store: the document's two copies read at start, the newer used, the
// unreadable kept aside; write-behind commits into both.
//
//   JavaScript  the areas through Module.shSettings (web/stored_settings.js)
//   decoding    a copy's text into values, with the reasons it cannot be read
//   load        both copies read, the newer used, the others kept aside or brought level
//   commit      one document into every area in use; IndexedDB's outcome comes back later
#include "platform/backend/web/web_settings_store.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/backend/web/web_text.h"
#include "platform/core/number_text.h"

namespace sh::web {

namespace {

constexpr double kCommitIntervalMs = 500;

// Areas, read states and outcome kinds as web/stored_settings.js numbers them.
enum Area : int { kLocal = 0, kRecord = 1 };
enum ReadState : int { kAbsent = 0, kText = 1, kNotText = 2, kNotJson = 3, kRefused = 4 };
enum OutcomeKind : int { kWritten = 0, kKeptAside = 1 };
constexpr const char* kAreaNames[] = {"localStorage", "indexedDB"};

// Each returns malloc'd text (or null), which takeText() frees.
// clang-format off
EM_JS(char*, shSettingsUnavailable, (int area), {
    const why = Module.shSettings.unavailable(area);
    return why ? Module.shSettings.toC(why) : 0;
});
// clang-format on

// clang-format off
EM_JS(char*, shSettingsRead, (int area, const char* key, int* state, char** skipped), {
    const s = Module.shSettings;
    const r = s.read(area, UTF8ToString(key));
    HEAP32[state >> 2] = r.state;
    HEAP32[skipped >> 2] = r.skipped ? s.toC(r.skipped) : 0;
    return r.state === s.TEXT ? s.toC(r.text) : 0;
});
// clang-format on

// clang-format off
EM_JS(char*, shSettingsKeepAside, (int area, const char* key), {
    const aside = Module.shSettings.keepAside(area, UTF8ToString(key));
    return aside ? Module.shSettings.toC(aside) : 0;
});
// clang-format on

// Null when written (localStorage) or under way (IndexedDB); else why not.
// clang-format off
EM_JS(char*, shSettingsWrite, (int area, const char* key, const char* text), {
    const why = Module.shSettings.write(area, UTF8ToString(key), UTF8ToString(text));
    return why ? Module.shSettings.toC(why) : 0;
});
// clang-format on

// fn is a wasm table index of a void(void*, int, int, const char*) function; 0 stops listening.
// clang-format off
EM_JS(void, shSettingsListen, (intptr_t fn, void* self), {
    Module.shSettings.listen(fn ? (kind, ok, why) => {
        const p = Module.shSettings.toC(why);
        try {
            wasmTable.get(fn)(self, kind, ok ? 1 : 0, p);
        } finally {
            _free(p);
        }
    } : null);
});
// clang-format on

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

// Floats travel as text because JSON has no number for NaN or infinity: 12.5f becomes {"type":
// "float", "value": "12.5"}.
nlohmann::json encode(const SettingsStore::Value& v) {
    if (auto* i = std::get_if<int32_t>(&v)) return {{"type", "int"}, {"value", *i}};
    if (auto* f = std::get_if<float>(&v)) return {{"type", "float"}, {"value", formatFloat(*f)}};
    return {{"type", "string"}, {"value", std::get<std::string>(v)}};
}

// A whole number in the 32-bit range. The JSON reader keeps numbers above 2^63 - 1 unsigned,
// and those must not wrap into range (2^64 - 1 is not -1).
bool readInt(const nlohmann::json& v, int32_t& out) {
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)) return false;
    } else if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX) {
        return false;
    }
    out = static_cast<int32_t>(v.get<int64_t>());
    return true;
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
        int32_t i = 0;
        if (readInt(v, i)) return i;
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

// A version 1 settings document: an object with "version" the whole number 1, "values" an
// object, and "written", where present, a whole number of milliseconds (absent: 0).
bool isSettingsDocument(const nlohmann::json& doc, long long& written) {
    if (!doc.is_object()) return false;
    const auto version = doc.find("version"), values = doc.find("values"), stamp = doc.find("written");
    if (version == doc.end() || !version->is_number_integer() || version->get<int64_t>() != 1) return false;
    if (values == doc.end() || !values->is_object()) return false;
    written = 0;
    if (stamp == doc.end()) return true;
    if (!stamp->is_number_unsigned()) return false;
    written = static_cast<long long>(std::min<uint64_t>(stamp->get<uint64_t>(), INT64_MAX));
    return true;
}

}  // namespace

struct WebSettingsStore::Copy {
    int area = kLocal;
    bool present = false;
    std::string text;    // as read (the page's readable form)
    std::string reason;  // why it cannot be read; empty when it can
    long long written = 0;
    ValueMap values;
    std::vector<std::string> ignored;  // one warning an entry skipped

    bool readable() const { return present && reason.empty(); }
};

WebSettingsStore::WebSettingsStore(std::string storageKey, WarnFn warn)
    : MemorySettingsStore(std::move(warn)), key_(std::move(storageKey)) {
    shSettingsListen(reinterpret_cast<intptr_t>(&WebSettingsStore::onRecordOutcome), this);
    load();
}

WebSettingsStore::~WebSettingsStore() {
    if (timer_) emscripten_clear_timeout(timer_);
    timer_ = 0;
    flush();
    shSettingsListen(0, nullptr);
}

std::string WebSettingsStore::where(int area) const { return std::string(kAreaNames[area]) + ":" + key_; }

WebSettingsStore::Copy WebSettingsStore::read(int area) const {
    Copy c;
    c.area = area;
    if (!on_[area]) return c;
    int state = kAbsent;
    char* skippedText = nullptr;
    c.text = takeText(shSettingsRead(area, key_.c_str(), &state, &skippedText));
    const std::string skipped = takeText(skippedText);
    c.present = state == kText || state == kNotText || state == kNotJson;
    if (state == kNotText) c.reason = "not text";
    if (state == kNotJson) c.reason = "not valid JSON";
    if (state != kText) return c;

    const nlohmann::json doc = nlohmann::json::parse(c.text, nullptr, false);
    if (doc.is_discarded())
        c.reason = "not valid JSON";
    else if (!isSettingsDocument(doc, c.written))
        c.reason = "not a version 1 settings document";
    if (!c.reason.empty()) return c;

    const std::string at = "\" at " + where(area) + " is ignored: ";
    // The page took out the entries that UTF-8 cannot carry: "key K" or "value K", one a line.
    for (size_t from = 0; from < skipped.size();) {
        size_t end = std::min(skipped.find('\n', from), skipped.size());
        const std::string line = skipped.substr(from, end - from);
        const size_t space = line.find(' ');
        if (space != std::string::npos)
            c.ignored.push_back("stored setting \"" + line.substr(space + 1) + at + "its " + line.substr(0, space) +
                                " is not text (it holds half of a UTF-16 surrogate pair)");
        from = end + 1;
    }
    for (const auto& [key, entry] : doc["values"].items()) {
        std::string why;
        Value v = decode(entry, why);
        if (why.empty())
            c.values.insert_or_assign(key, std::move(v));
        else
            c.ignored.push_back("stored setting \"" + key + at + why);
    }
    return c;
}

void WebSettingsStore::load() {
    std::string unavailable[2];
    for (int area : {kLocal, kRecord}) {
        unavailable[area] = takeText(shSettingsUnavailable(area));
        on_[area] = unavailable[area].empty();
    }
    path_ = where(on_[kRecord] || !on_[kLocal] ? kRecord : kLocal);
    if (!on_[kLocal] && !on_[kRecord]) {
        warn("stored settings at " + path_ +
             " cannot be kept: the browser refuses its storage (localStorage: " + unavailable[kLocal] +
             "; IndexedDB: " + unavailable[kRecord] + "); changes last only until the page closes");
        return;
    }
    if (!on_[kRecord])
        warn("stored settings are kept at " + where(kLocal) + " alone: IndexedDB cannot be used (" +
             unavailable[kRecord] + "), so a crash of the browser can lose the last changes");

    const Copy copies[2] = {read(kLocal), read(kRecord)};
    // The newer readable copy; on a tie the record, which a crash cannot have rolled back.
    const Copy* used = nullptr;
    for (const Copy& c : copies)
        if (c.readable() && (!used || c.written >= used->written)) used = &c;
    for (const Copy& c : copies)
        if (c.present && !c.readable()) keepAside(c, used);
    if (used) {
        values_ = used->values;
        for (const std::string& w : used->ignored) warn(w);
    }
    written_ = std::max(copies[kLocal].written, copies[kRecord].written);

    // Every area in use holds the very document used, or nothing when none was: else a
    // commit now brings them level (a store moved over from localStorage lands in IndexedDB).
    bool level = true;
    for (const Copy& c : copies)
        if (on_[c.area]) level = level && (used ? c.readable() && c.text == used->text : !c.present);
    if (level) {
        nlohmann::json values = nlohmann::json::object();
        for (const auto& [key, v] : values_) values[key] = encode(v);
        storedValues_ = values.dump();
        return;
    }
    pending_ = true;
    commit();
}

void WebSettingsStore::keepAside(const Copy& copy, const Copy* used) {
    const std::string aside = takeText(shSettingsKeepAside(copy.area, key_.c_str()));
    const std::string head = "stored settings at " + where(copy.area) + " could not be read (" + copy.reason + ")";
    if (!aside.empty()) {
        warn(head + "; kept as " + kAreaNames[copy.area] + ":" + aside +
             (used ? ", and the copy at " + where(used->area) + " is used" : " and starting empty"));
        return;
    }
    // Never written over: what is there may be someone's only copy.
    on_[copy.area] = false;
    const int other = copy.area == kLocal ? kRecord : kLocal;
    path_ = where(other);
    warn(head + " nor kept aside; " +
         (on_[other] ? "it is left as it is, and the settings are kept at " + where(other) + " alone"
                     : std::string("changes last only until the page closes")));
}

void WebSettingsStore::changed() {
    if ((!on_[kLocal] && !on_[kRecord]) || pending_) return;
    pending_ = true;
    const double wait = std::max(0.0, lastCommitMs_ + kCommitIntervalMs - emscripten_get_now());
    timer_ = emscripten_set_timeout(&WebSettingsStore::onTimer, wait, this);
}

void WebSettingsStore::onTimer(void* self) {
    auto* store = static_cast<WebSettingsStore*>(self);
    // This timeout has fired, so its id is dropped before commit(), which stores a new one if the
    // write fails.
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
    pending_ = false;
    lastCommitMs_ = emscripten_get_now();
    nlohmann::json values = nlohmann::json::object();
    for (const auto& [key, v] : values_) values[key] = encode(v);
    std::string valuesText = values.dump();
    if (valuesText == storedValues_) return;  // nothing new to write (the menu writes its volume every frame)

    written_ = std::max(written_ + 1, static_cast<long long>(emscripten_date_now()));
    const std::string doc =
        "{\"version\":1,\"written\":" + std::to_string(written_) + ",\"values\":" + valuesText + "}";
    if (on_[kRecord]) {
        const std::string why = takeText(shSettingsWrite(kRecord, key_.c_str(), doc.c_str()));
        if (!why.empty()) {
            // The database went away (a newer page of the game took it over): localStorage goes on.
            on_[kRecord] = false;
            path_ = where(kLocal);
            warn("stored settings at " + where(kRecord) + " cannot be written any more (" + why +
                 "); they are kept at " +
                 (on_[kLocal] ? where(kLocal) + " alone"
                              : std::string("no place: changes last only until the page closes")));
        }
    }
    const std::string localWhy = on_[kLocal] ? takeText(shSettingsWrite(kLocal, key_.c_str(), doc.c_str())) : "";
    if (localWhy.empty()) failing_[kLocal] = false;
    if (!localWhy.empty() && !failing_[kLocal]) {
        failing_[kLocal] = true;
        if (on_[kRecord])
            warn("the copy of the stored settings at " + where(kLocal) + " could not be written (" + localWhy +
                 "); the record at " + where(kRecord) + " keeps them");
        else
            warn("stored settings at " + where(kLocal) +
                 " could not be written (the browser's storage is full or "
                 "refused); the changes are kept in memory and written again at the next commit");
    }
    if (on_[kRecord] || (on_[kLocal] && localWhy.empty())) {
        storedValues_ = std::move(valuesText);
    } else if (on_[kLocal]) {
        // Still pending: the next change or flush tries again, and so does a commit in 0.5 s.
        pending_ = true;
        timer_ = emscripten_set_timeout(&WebSettingsStore::onTimer, kCommitIntervalMs, this);
    }
}

void WebSettingsStore::onRecordOutcome(void* self, int kind, int ok, const char* why) {
    static_cast<WebSettingsStore*>(self)->recordOutcome(kind, ok != 0, why ? why : "");
}

void WebSettingsStore::recordOutcome(int kind, bool ok, const std::string& why) {
    if (!on_[kRecord]) return;
    if (kind == kKeptAside) {
        if (ok) return;
        // The page leaves the unreadable record as it is and never writes the key again.
        on_[kRecord] = false;
        path_ = where(kLocal);
        warn("stored settings at " + where(kRecord) + " could not be kept aside after all (" + why +
             "); it is left as it is, " +
             (on_[kLocal] ? "and the settings are kept at " + where(kLocal) + " alone"
                          : std::string("and changes last only until the page closes")));
        return;
    }
    if (ok) {
        failing_[kRecord] = false;
        return;
    }
    if (!failing_[kRecord]) {
        failing_[kRecord] = true;
        warn("stored settings at " + where(kRecord) + " could not be written (" + why +
             "); the changes are kept in memory and written again at the next commit");
    }
    storedValues_.clear();  // what the record holds is unknown: the next commit writes
    changed();
}

}  // namespace sh::web
