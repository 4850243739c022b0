/*
 * Writes and reads the header line of a recording, and merges it into the options of a replay.
 * When recording, replayHeaderLine puts the run's start into one line of JSON, with the settings
 * in the text --print-settings also prints. When replaying, readReplayHeader checks that JSON
 * member by member into a ReplayStart, and applyReplayStart then fills the gaps in Options. The
 * merge has to come before the game object is made, since that keeps its own constant copy of the
 * options.
 */
#include "platform/app/replay_header.h"

#include <cmath>

#include "platform/app/options.h"
#include "platform/core/number_text.h"
#include "platform/input/input_script.h"

namespace sh {

// Keys and texts that are not UTF-8 (written by another program) are written with those
// bytes escaped as \xNN: JSON holds only UTF-8.
std::string settingsJsonText(const std::vector<SettingsStore::Entry>& entries) {
    // Built by hand so that floats go through formatFloat: the JSON library would widen them to
    // double and print 0.1f as 0.10000000149011612. No entries give "{}"; an int 3 under "level"
    // gives {"level": {"type": "int", "value": 3}}.
    std::string text = "{";
    bool first = true;
    for (const auto& e : entries) {
        if (!first) text += ", ";
        first = false;
        // Escaping comes first because dump() throws on bytes that are not UTF-8.
        text += nlohmann::json(utf8Escaped(e.key)).dump() + ": {\"type\": ";
        if (auto* i = std::get_if<int32_t>(&e.value))
            text += "\"int\", \"value\": " + std::to_string(*i);
        else if (auto* f = std::get_if<float>(&e.value))
            text += "\"float\", \"value\": " + formatFloat(*f);
        else
            text += "\"string\", \"value\": " + nlohmann::json(utf8Escaped(std::get<std::string>(e.value))).dump();
        text += "}";
    }
    return text + "}";
}

std::string replayHeaderLine(const ReplayStart& s) {
    // The ordered kind keeps members in the order they are added; plain json would sort them by
    // key.
    nlohmann::ordered_json head;
    head["version"] = s.version;
    head["seed"] = s.seed;
    head["scene"] = s.scene;
    head["screen"] = {s.width, s.height};
    head["network"] = s.network;
    head["window"] = s.window;
    head["bot"] = s.bot;
    if (s.ads) head["ads"] = *s.ads;
    // Written as --print-settings writes, its settings in that very text (floats in their
    // shortest form).
    std::string text = "{";
    // Each member ends with a comma and a space, which is right only because "settings" always
    // follows the loop.
    for (auto it = head.begin(); it != head.end(); ++it) {
        // Bytes that are not UTF-8 become the replacement character here instead of making dump
        // throw.
        const auto dump = [](const nlohmann::ordered_json& v) {
            return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        };
        std::string value = dump(*it);
        // The compact dump would give [1280,720]; this puts the space back. It writes exactly two
        // elements, so an array of another length cannot go through here.
        if (it->is_array()) value = "[" + dump((*it)[0]) + ", " + dump((*it)[1]) + "]";
        text += dump(it.key()) + ": " + value + ", ";
    }
    return "# stackhouse replay " + text + "\"settings\": " + settingsJsonText(s.settings) + "}\n";
}

namespace {

using nlohmann::json;

// Holds references only, so it must not outlive the header and the file name it was made from.
struct HeaderReader {
    const json& h;
    const std::string& file;

    [[noreturn]] void fail(const std::string& what) const {
        throw ScriptError(printable(file + ":1: the replay header's " + what));
    }
    // Null means the member is absent. A member present with the JSON value null is returned, and
    // then fails its type check.
    const json* find(const char* key) const {
        auto it = h.find(key);
        return it == h.end() ? nullptr : &*it;
    }
    const json& need(const char* key) const {
        const json* v = find(key);
        if (!v) fail(std::string("\"") + key + "\" is missing");
        return *v;
    }
    long long whole(const json& v, const std::string& what, long long lo, long long hi) const {
        // Large unsigned values are compared as unsigned first: 18446744073709551615 read as long
        // long would be -1 and pass for an int setting. The cast of hi relies on hi not being
        // negative. A value written 3.0 is a float to the library and is refused.
        if (!v.is_number_integer() ||
            (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(hi)) ||
            v.get<long long>() < lo || v.get<long long>() > hi)
            fail(what + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        return v.get<long long>();
    }
};

SettingsStore::Entry readSetting(const HeaderReader& r, const std::string& key, const json& v) {
    const std::string what = "setting \"" + key + "\"";
    // Both members must be known to exist before v["type"] and v["value"] are read, as indexing a
    // const object by a missing key is undefined.
    if (!v.is_object() || !v.contains("type") || !v.contains("value") || !v["type"].is_string())
        r.fail(what + " must be {\"type\": \"int|float|string\", \"value\": V}");
    const std::string type = v["type"].get<std::string>();
    const json& value = v["value"];
    if (type == "int") return {key, static_cast<int32_t>(r.whole(value, what, INT32_MIN, INT32_MAX))};
    if (type == "float") {
        if (!value.is_number()) r.fail(what + " must hold a number");
        // Checked after narrowing, since 1e39 is finite as a double but not as a float. Integers
        // are accepted too: 3 reads as 3.0f.
        const float f = static_cast<float>(value.get<double>());
        if (!std::isfinite(f)) r.fail(what + " is beyond what a 32-bit float holds");
        return {key, f};
    }
    if (type == "string") {
        if (!value.is_string()) r.fail(what + " must hold a string");
        return {key, value.get<std::string>()};
    }
    r.fail(what + ": the type must be int, float or string, not \"" + type + "\"");
}

}  // namespace

ReplayStart readReplayHeader(const json& header, const std::string& file) {
    const HeaderReader r{header, file};
    ReplayStart s;
    const json& version = r.need("version");
    if (!version.is_string()) r.fail("\"version\" must be a string");
    s.version = version.get<std::string>();
    s.seed = static_cast<unsigned long long>(r.whole(r.need("seed"), "\"seed\"", 0, INT64_MAX));
    const json& scene = r.need("scene");
    // Only the form is checked here; whether the build has the scene is tested when the first
    // scene loads.
    if (!scene.is_string() || scene.get<std::string>().empty()) r.fail("\"scene\" must be a scene name");
    s.scene = scene.get<std::string>();
    const json& screen = r.need("screen");
    if (!screen.is_array() || screen.size() != 2) r.fail("\"screen\" must be [W, H]");
    s.width = static_cast<int>(r.whole(screen[0], "screen width", 16, 16384));
    s.height = static_cast<int>(r.whole(screen[1], "screen height", 16, 16384));
    const json& network = r.need("network");
    if (!network.is_boolean()) r.fail("\"network\" must be true or false");
    s.network = network.get<bool>();
    // Both flags may be absent, but a wrong type must be caught here: header.value() below would
    // throw the library's own exception, which the runner does not catch as a ScriptError.
    for (const char* flag : {"window", "bot"})
        if (const json* v = r.find(flag); v && !v->is_boolean())
            r.fail(std::string("\"") + flag + "\" must be true or false");
    s.window = header.value("window", false);
    s.bot = header.value("bot", false);
    if (const json* ads = r.find("ads")) {
        if (!ads->is_object()) r.fail("\"ads\" must be an object of the local ad service's settings");
        s.ads = *ads;
    }
    const json& settings = r.need("settings");
    if (!settings.is_object()) r.fail("\"settings\" must be an object of stored settings");
    for (auto it = settings.begin(); it != settings.end(); ++it)
        s.settings.push_back(readSetting(r, it.key(), it.value()));
    return s;
}

// Leaves "ads" and "settings" alone: the runner chooses between those and the command line when it
// loads the first scene.
std::vector<std::string> applyReplayStart(ReplayStart& s, const std::string& file, Options& o) {
    std::vector<std::string> warnings;
    // Equal values give no warning, so repeating the recorded options is silent. Recorded seed 3
    // against --seed 5 warns and plays with 5.
    auto differs = [&](const std::string& what, const std::string& recorded, const std::string& played) {
        if (recorded != played)
            warnings.push_back(printable(file) + ": recorded with " + what + " " + recorded + ", played with " +
                               played + ": the replay may not match");
    };
    if (o.seedGiven)
        differs("--seed", std::to_string(s.seed), std::to_string(o.seed));
    else
        o.seed = s.seed;
    // sceneTaken records whose name is used, so that a scene absent from the build is reported
    // against the header and not the command line.
    if (o.scene)
        differs("--scene", s.scene, *o.scene);
    else
        o.scene = s.scene, s.sceneTaken = true;
    // The size has defaults, so width and height alone cannot show whether the player chose them;
    // sizeGiven does.
    if (o.sizeGiven)
        differs("the screen", std::to_string(s.width) + "x" + std::to_string(s.height),
                std::to_string(o.width) + "x" + std::to_string(o.height));
    else
        o.width = s.width, o.height = s.height;
    if (o.network)
        differs("--network", s.network ? "on" : "off", *o.network ? "on" : "off");
    else
        o.network = s.network;
    return warnings;
}

}  // namespace sh
