#pragma once
// The command line (a contract that tests and tools rely on):
// stackhouse [--scene NAME] [--headless] [--frames N] [--fixed-dt S] [--seed N]
//   [--input FILE] [--settings PATH] [--log FILE] [--dump FILE] [--dump-at F[,F...]]
//   [--screenshot FILE] [--screenshot-at FRAME] [--width W --height H] [--fullscreen]
//   [--set KEY=i:N|f:X|s:TEXT]... [--print-settings] [--network on|off] [--ads FILE]
//   [--data DIR] [--bot] [--bot-pace novice|casual|expert] [--record FILE] [--help] [--version]
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sh {

struct SettingAssignment {
    std::string key;
    char type;  // 'i', 'f' or 's'
    std::string text;
    int intValue = 0;
    float floatValue = 0;
};

struct Options {
    std::optional<std::string> scene;
    bool headless = false;
    std::optional<long long> frames;
    double fixedDt = 0.02;
    unsigned long long seed = 0;
    bool seedGiven = false;
    std::optional<std::string> record;  // the session's input script is written here
    std::optional<std::string> input, settings, log, dump, screenshot, ads, dataDir;
    std::vector<long long> dumpAt;
    std::optional<long long> screenshotAt;
    int width = 1280, height = 720;
    bool sizeGiven = false;
    bool fullscreen = false;
    std::vector<SettingAssignment> sets;
    bool printSettings = false;
    std::optional<bool> network;
    bool bot = false;     // the game's own player plays
    std::string botPace;  // --bot-pace: how fast it plays; empty for the machine's own pace
    bool help = false, version = false;
};

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws UsageError with a one-line message.
Options parseOptions(const std::vector<std::string>& args);
const char* usageText();
// One line explaining each option of the synopsis (options_help.cpp).
const char* optionsHelp();

}  // namespace sh
