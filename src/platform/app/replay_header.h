#pragma once
// The first line of a recording (--record): "# stackhouse replay " and one JSON object
// naming what the run started from, so that --input plays the session back the same:
//   {"version": "stackhouse 0.1.0", "seed": 3, "scene": "Game-vx", "screen": [1280, 720],
//    "network": true, "window": false, "bot": true, "ads": {...},
//    "settings": {"key": {"type": "int|float|string", "value": V}, ...}}
// "settings" is every stored setting as the first scene began to load (after --set), in
// --print-settings' form; "ads" is there only when --ads replaced the local ad service's
// settings; "window" and "bot" say how the session was played and change nothing.
//
// A replay takes from the header what its command line leaves out: --seed, --scene,
// --width/--height, --network and --ads; without --settings it starts from the header's
// settings in memory (nothing is stored), with --settings from that store. What the
// command line gives in place of the header's own is used, with a warning that the
// replay may differ.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/settings/settings_store.h"

namespace sh {

struct Options;

struct ReplayStart {
    std::string version;
    unsigned long long seed = 0;
    std::string scene;
    int width = 1280, height = 720;
    bool network = true;
    bool window = false, bot = false;
    std::optional<nlohmann::json> ads;
    std::vector<SettingsStore::Entry> settings;
    bool sceneTaken = false;  // the run starts in the header's scene (no --scene)
};

// --print-settings' JSON of these stored settings: {"key": {"type": ..., "value": ...}, ...}.
std::string settingsJsonText(const std::vector<SettingsStore::Entry>& entries);

// The header line, newline included.
std::string replayHeaderLine(const ReplayStart& s);

// Reads a script's header (`file` names it in messages); throws ScriptError
// "FILE:1: ..." naming what is wrong.
ReplayStart readReplayHeader(const nlohmann::json& header, const std::string& file);

// Fills in `o` what its command line left out, from the header; returns the warnings for
// what the command line gives in place of the header's own.
std::vector<std::string> applyReplayStart(ReplayStart& s, const std::string& file, Options& o);

}  // namespace sh
