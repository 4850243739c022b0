#include "platform/app/runner.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <thread>

#include "platform/ads/local_ad_service.h"
#include "platform/app/options.h"
#include "platform/app/platform.h"
#include "platform/core/dump.h"
#include "platform/core/json_file.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/engine/engine.h"
#include "platform/input/input_script.h"
#include "platform/render/render.h"
#include "platform/settings/memory_settings_store.h"
#include "platform/system/app_services.h"

namespace sh {

namespace {

constexpr const char* kVersion = "stackhouse 0.1.0";

// One line, whatever bytes the message quotes.
int fail(const std::string& msg) {
    std::fprintf(stderr, "stackhouse: %s\n", printable(msg).c_str());
    return 2;
}

// Keys and texts that are not UTF-8 (written by another program) print with those bytes
// escaped as \xNN: JSON holds only UTF-8.
void printSettings(SettingsStore& store) {
    std::string text = "{";
    bool first = true;
    for (const auto& e : store.entries()) {
        if (!first) text += ", ";
        first = false;
        text += nlohmann::json(utf8Escaped(e.key)).dump() + ": {\"type\": ";
        if (auto* i = std::get_if<int32_t>(&e.value))
            text += "\"int\", \"value\": " + std::to_string(*i);
        else if (auto* f = std::get_if<float>(&e.value))
            text += "\"float\", \"value\": " + formatFloat(*f);
        else
            text += "\"string\", \"value\": " + nlohmann::json(utf8Escaped(std::get<std::string>(e.value))).dump();
        text += "}";
    }
    std::printf("%s}\n", text.c_str());
}

EngineConfig engineConfig(const Options& o, const std::string& dataDir) {
    EngineConfig cfg;
    cfg.dataDir = dataDir;
    cfg.headless = o.headless;
    cfg.fixedStepUs = static_cast<int64_t>(std::llround(o.fixedDt * 1e6));
    cfg.seed = o.seed;
    cfg.width = o.width;
    cfg.height = o.height;
    cfg.bot = o.bot;
    return cfg;
}

// Opens the store (--settings or the platform's place) and writes the --set values. A
// --bot run without --settings plays on a copy in memory of the player's store: a demo
// never changes what a person has stored.
void openSettings(Engine& engine, const Options& o) {
    auto warn = [&](const std::string& w) { engine.log().warning(w); };
    std::unique_ptr<SettingsStore> store = openPlatformStore(o.settings, warn);
    if (o.bot && !o.settings) store = MemorySettingsStore::copyOf(*store);
    engine.setSettings(std::move(store));
    for (const SettingAssignment& s : o.sets) {
        if (s.type == 'i') engine.settings().setInt(s.key, s.intValue);
        else if (s.type == 'f') engine.settings().setFloat(s.key, s.floatValue);
        else engine.settings().setString(s.key, s.text);
    }
}

void takeScreenshot(Engine& engine, const std::string& file) {
    std::string err;
    if (!engine.render().backend() || !engine.render().backend()->screenshot(file, err))
        engine.log().error("screenshot not written: " + err);
}

bool writeDumps(const std::string& file, const std::vector<std::string>& dumps) {
    std::ofstream out(file, std::ios::binary);
    if (!out) return false;
    out << "{\"frames\": [";
    for (size_t i = 0; i < dumps.size(); ++i) out << (i ? ", " : "") << dumps[i];
    out << "]}\n";
    return true;
}

// One run of the game: everything the frame loop needs, kept on the heap so a loop that
// the browser drives (after runFromCommandLine has returned) still finds it.
class GameRun {
public:
    GameRun(const Options& o, const std::string& dataDir) : o_(o), engine_(engineConfig(o, dataDir)) {}

    // Everything before the first frame; an exit status when the run ends here.
    std::optional<int> prepare();
    // The store, the run's hooks and the first scene (from prepare, on any one thread).
    std::optional<int> loadFirstScene();
    // One frame; false once the run is over.
    bool frame();
    // After the last frame: the dump file; the exit status.
    int finish();
    Platform* platform() { return platform_.get(); }

private:
    bool step();

    const Options o_;
    int failed_ = 0;
    Engine engine_;
    std::optional<InputScript> script_;
    std::vector<std::string> dumps_;
    std::set<long long> dumpAt_;
    long long dumpedFrame_ = 0;
    bool shot_ = false;
    std::unique_ptr<Platform> platform_;
};

std::optional<int> GameRun::prepare() {
    const Options& o = o_;
    if (o.log && !engine_.log().openFile(*o.log)) return fail("--log: cannot write " + *o.log);
    // A window starts before anything else (the desktop checks its sound device in a child
    // process, made before any thread starts) and, where the platform allows it, comes up
    // while another thread loads the first scene: the two share nothing until both are done.
    // A headless run has the null port's in place of the window (app/platform.h).
    std::unique_ptr<PlatformStart> start;
    if (!o.printSettings) start = o.headless ? null_port::startPlatform() : startPlatform();
    std::optional<int> status;
    std::optional<std::string> windowError;
    if (start && start->alongside()) {
        std::exception_ptr loadError;
        std::thread loader([&] {
            try {
                status = loadFirstScene();
            } catch (...) {
                loadError = std::current_exception();
            }
        });
        try {
            start->run();
        } catch (const std::runtime_error& e) {
            windowError = e.what();
        } catch (...) {
            loader.join();
            throw;
        }
        loader.join();
        if (loadError) std::rethrow_exception(loadError);
    } else {
        status = loadFirstScene();
    }
    if (status) return status;

    // The window opens once the first scene has loaded: the platform prepares what the first
    // frame shows while the window comes up. Opening it resizes the screen as a player's
    // resize does, and sounds the scene started are handed to the platform's sound.
    WindowConfig wc;
    wc.width = o.width;
    wc.height = o.height;
    wc.fullscreen = o.fullscreen;
    try {
        if (!windowError)
            platform_ = o.headless ? null_port::openPlatform(engine_, wc, std::move(start))
                                   : openPlatform(engine_, wc, std::move(start));
    } catch (const std::runtime_error& e) {
        windowError = e.what();
    }
    if (windowError) return fail("cannot open a window: " + *windowError + " (use --headless --frames N)");
    return std::nullopt;
}

std::optional<int> GameRun::loadFirstScene() {
    const Options& o = o_;
    Engine& engine = engine_;
    openSettings(engine, o);
    if (o.printSettings) {
        engine.settings().flush();
        printSettings(engine.settings());
        return 0;
    }
    engine.app().setNetworkOverride(o.network);
    if (o.ads) {
        engine.overrideBuildSetting("localAds", readJsonFile(*o.ads));
        LocalAdService::install(engine);  // in place of the one made from data/build.json
    }

    if (o.input) script_ = InputScript::load(*o.input);
    if (script_) engine.addInputFeedHook([this] { script_->feed(engine_, engine_.frameCount()); });

    // Without --dump-at the dump is of the last frame that runs: frame --frames, or the
    // frame in which the game quits.
    dumpAt_ = std::set<long long>(o.dumpAt.begin(), o.dumpAt.end());
    if (o.dump)
        engine.addFrameEndHook([this] {
            const long long f = engine_.frameCount();
            const bool last = (o_.frames && f == *o_.frames) || engine_.quitRequested();
            if (dumpAt_.empty() ? last : dumpAt_.count(f) != 0) {
                dumps_.push_back(dumpFrame(engine_));
                dumpedFrame_ = f;
            }
        });

    ComponentRegistry::instance().runStartupHooks(engine);
    const auto& order = engine.scenes().buildOrder();
    if (order.empty() && !o.scene) return fail("data/build.json lists no scenes");
    engine.scenes().loadNow(o.scene ? *o.scene : order.front());
    return std::nullopt;
}

bool GameRun::frame() {
    // A scene found broken while playing ends the run with its message (exit 2), also when the
    // browser's loop, not runFromCommandLine, is the caller.
    try {
        return step();
    } catch (const DataError& e) {
        failed_ = fail(e.what());
    } catch (const ScriptError& e) {
        failed_ = fail(e.what());
    }
    return false;
}

bool GameRun::step() {
    if (engine_.quitRequested()) return false;
    if (o_.frames && engine_.frameCount() >= *o_.frames) return false;
    if (!platform_->pumpEvents()) return false;
    engine_.setRealStep(platform_->paceFrame());
    // A picture is drawn offscreen only for a frame that may be kept: the one --screenshot-at
    // names or, without it, every frame (the game may quit in any of them).
    if (o_.screenshot && !shot_ && engine_.render().backend() &&
        (!o_.screenshotAt || engine_.frameCount() + 1 == *o_.screenshotAt))
        engine_.render().backend()->keepNextFrame();
    engine_.runFrame();
    // Without --screenshot-at the picture is of the last frame: --frames, or the one that quits.
    const bool lastFrame = engine_.frameCount() == o_.frames.value_or(1) || engine_.quitRequested();
    if (o_.screenshot && !shot_ && (o_.screenshotAt ? engine_.frameCount() == *o_.screenshotAt : lastFrame)) {
        takeScreenshot(engine_, *o_.screenshot);
        shot_ = true;
    }
    return true;
}

int GameRun::finish() {
    if (failed_) return failed_;
    // The window was closed between frames: the last frame that ran is the one kept.
    const long long ran = engine_.frameCount();
    if (o_.screenshot && !o_.screenshotAt && !shot_ && ran > 0) takeScreenshot(engine_, *o_.screenshot);
    if (o_.screenshotAt && !shot_)
        engine_.log().error("screenshot not written: the game ended at frame " + std::to_string(ran) +
                            ", before frame " + std::to_string(*o_.screenshotAt));
    if (o_.dump && dumpAt_.empty() && dumpedFrame_ != ran && ran > 0) dumps_.push_back(dumpFrame(engine_));
    if (o_.dump && !writeDumps(*o_.dump, dumps_)) return fail("--dump: cannot write " + *o_.dump);
    return 0;
}

int run(const Options& o, const std::string& dataDir) {
    // Headless, standard error takes the log in blocks rather than a write per line (a bot's
    // hour logs some 180000 lines); warnings and errors still go out at once (Log), and
    // whatever is left goes out when the program ends.
    if (o.headless) std::setvbuf(stderr, nullptr, _IOFBF, 1 << 16);
    auto game = std::make_shared<GameRun>(o, dataDir);
    if (auto status = game->prepare()) return *status;
    // The loop may outlive this call (the browser's); the status of a run that ends there
    // is the platform's to show.
    auto status = std::make_shared<int>(0);
    game->platform()->runLoop([game] { return game->frame(); }, [game, status] { *status = game->finish(); });
    return *status;
}

}  // namespace

// The build tree keeps data/ beside (or above) the program; an installed game keeps it
// at <prefix>/share/stackhouse beside <prefix>/bin. Either is found from the program's
// own path, so the game runs the same from any working folder.
std::string findDataDir(const std::string& argv0) {
    namespace fs = std::filesystem;
    if (const char* env = std::getenv("STACKHOUSE_DATA"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0, ec);
    const fs::path bin = exe.parent_path();
#ifdef STACKHOUSE_INSTALL_BIN
    if (bin.filename() == fs::path(STACKHOUSE_INSTALL_BIN).filename()) {
        const fs::path installed = bin.parent_path() / STACKHOUSE_INSTALL_DATA;
        if (fs::exists(installed / "build.json", ec)) return installed.string();
    }
#endif
    for (fs::path dir = bin; !dir.empty(); dir = dir.parent_path()) {
        if (fs::exists(dir / "data/build.json", ec)) return (dir / "data").string();
        if (dir == dir.root_path()) break;
    }
    return "data";
}

int runFromCommandLine(const std::vector<std::string>& args) {
    Options o;
    try {
        o = parseOptions(std::vector<std::string>(args.begin() + (args.empty() ? 0 : 1), args.end()));
    } catch (const UsageError& e) {
        return fail(e.what());
    }
    if (o.help) {
        std::fputs(usageText(), stdout);
        std::fputs(optionsHelp(), stdout);
        return 0;
    }
    if (o.version) {
        std::puts(kVersion);
        return 0;
    }
    try {
        return run(o, o.dataDir ? *o.dataDir : findDataDir(args.empty() ? "" : args[0]));
    } catch (const DataError& e) {
        return fail(e.what());
    } catch (const ScriptError& e) {
        return fail(e.what());
    }
}

}  // namespace sh
