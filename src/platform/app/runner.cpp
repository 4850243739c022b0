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
#include "platform/app/replay_header.h"
#include "platform/core/dump.h"
#include "platform/core/json_file.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/core/screen.h"
#include "platform/engine/engine.h"
#include "platform/input/input_recorder.h"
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

void printSettings(SettingsStore& store) { std::printf("%s\n", settingsJsonText(store.entries()).c_str()); }

EngineConfig engineConfig(const Options& o, const std::string& dataDir) {
    EngineConfig cfg;
    cfg.dataDir = dataDir;
    cfg.headless = o.headless;
    cfg.fixedStepUs = static_cast<int64_t>(std::llround(o.fixedDt * 1e6));
    cfg.seed = o.seed;
    cfg.width = o.width;
    cfg.height = o.height;
    cfg.bot = o.bot;
    cfg.botPace = o.botPace;
    return cfg;
}

// Opens the store (--settings or the platform's place) and writes the --set values. A
// --bot run without --settings plays on a copy in memory of the player's store: a demo
// never changes what a person has stored. A replay without --settings starts from the
// settings its header names, in memory: it never reads or changes the player's store.
void openSettings(Engine& engine, const Options& o, const ReplayStart* replay) {
    auto warn = [&](const std::string& w) { engine.log().warning(w); };
    std::unique_ptr<SettingsStore> store;
    if (replay && !o.settings) {
        store = std::make_unique<MemorySettingsStore>();
        for (const auto& e : replay->settings) {
            if (auto* i = std::get_if<int32_t>(&e.value))
                store->setInt(e.key, *i);
            else if (auto* f = std::get_if<float>(&e.value))
                store->setFloat(e.key, *f);
            else
                store->setString(e.key, std::get<std::string>(e.value));
        }
    } else {
        store = openPlatformStore(o.settings, warn);
        if (o.bot && !o.settings) store = MemorySettingsStore::copyOf(*store);
    }
    engine.setSettings(std::move(store));
    for (const SettingAssignment& s : o.sets) {
        if (s.type == 'i')
            engine.settings().setInt(s.key, s.intValue);
        else if (s.type == 'f')
            engine.settings().setFloat(s.key, s.floatValue);
        else
            engine.settings().setString(s.key, s.text);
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
    GameRun(const Options& o, const std::string& dataDir, std::optional<InputScript> script,
            std::optional<ReplayStart> replay, std::vector<std::string> replayWarnings)
        : o_(o),
          engine_(engineConfig(o, dataDir)),
          script_(std::move(script)),
          replay_(std::move(replay)),
          replayWarnings_(std::move(replayWarnings)) {}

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
    // --record: the header, the file and the taps on the input and the network check.
    std::optional<int> startRecording();

    const Options o_;
    int failed_ = 0;
    std::unique_ptr<InputRecorder> recorder_;  // outlives the engine, whose parts it taps
    Engine engine_;
    std::optional<InputScript> script_;
    std::optional<ReplayStart> replay_;
    std::vector<std::string> replayWarnings_;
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
    openSettings(engine, o, replay_ ? &*replay_ : nullptr);
    if (o.printSettings) {
        engine.settings().flush();
        printSettings(engine.settings());
        return 0;
    }
    for (const std::string& w : replayWarnings_) engine.log().warning(w);
    engine.app().setNetworkOverride(o.network);
    if (o.ads || (replay_ && replay_->ads)) {
        engine.overrideBuildSetting("localAds", o.ads ? readJsonFile(*o.ads) : *replay_->ads);
        LocalAdService::install(engine);  // in place of the one made from data/build.json
    }
    if (o.record)
        if (auto status = startRecording()) return status;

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
    // After every other feed (the script's, the bot's): the frame's input is all in.
    if (recorder_)
        engine.addInputFeedHook([this] {
            recorder_->frame(engine_.frameCount(), engine_.time().stepMicros(), engine_.screen().width(),
                             engine_.screen().height());
        });
    const auto& order = engine.scenes().buildOrder();
    if (order.empty() && !o.scene) return fail("data/build.json lists no scenes");
    if (replay_ && replay_->sceneTaken && !engine.scenes().inBuild(*o.scene))
        return fail(*o.input + ":1: the replay header's \"scene\" names no scene of this build: \"" + *o.scene + "\"");
    engine.scenes().loadNow(o.scene ? *o.scene : order.front());
    return std::nullopt;
}

std::optional<int> GameRun::startRecording() {
    Engine& engine = engine_;
    const auto& order = engine.scenes().buildOrder();
    ReplayStart start;
    start.version = kVersion;
    start.seed = o_.seed;
    start.scene = o_.scene ? *o_.scene : order.empty() ? "" : order.front();
    start.width = o_.width;
    start.height = o_.height;
    start.network = engine.app().networkReachable();
    start.window = !o_.headless;
    start.bot = o_.bot;
    if (o_.ads || (replay_ && replay_->ads)) start.ads = engine.buildSettings()["localAds"];
    start.settings = engine.settings().entries();
    recorder_ = std::make_unique<InputRecorder>(replayHeaderLine(start), start.width, start.height, start.network);
    if (!recorder_->openFile(*o_.record)) return fail("--record: cannot write " + *o_.record);
    InputRecorder* rec = recorder_.get();
    engine.input().setTap([rec](const InputEvent& e) { rec->take(e); });
    engine.app().setNetworkWatch([this, rec](bool up) { rec->network(engine_.frameCount(), up); });
    engine.app().setReplaySource([rec] { return rec->text(); });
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
    // A replay's frames last as long as the recorded ones did.
    if (script_)
        if (auto us = script_->stepAt(engine_.frameCount() + 1)) engine_.setReplayStep(*us);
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
    if (recorder_ && !recorder_->fileGood()) return fail("--record: cannot write " + *o_.record);
    return 0;
}

int run(Options o, const std::string& dataDir) {
    // Headless, standard error takes the log in blocks rather than a write per line (a bot's
    // hour logs some 180000 lines); warnings and errors still go out at once (Log), and
    // whatever is left goes out when the program ends.
    if (o.headless) std::setvbuf(stderr, nullptr, _IOFBF, 1 << 16);
    // A recording's header fills in what the command line leaves out (replay_header.h).
    std::optional<InputScript> script;
    std::optional<ReplayStart> replay;
    std::vector<std::string> warnings;
    if (o.input && !o.printSettings) {
        script = InputScript::load(*o.input);
        if (script->header()) {
            replay = readReplayHeader(*script->header(), *o.input);
            warnings = applyReplayStart(*replay, *o.input, o);
            if (replay->version != kVersion)
                warnings.push_back(printable(*o.input) + ": recorded by " + replay->version + ", played by " +
                                   kVersion + ": the replay may not match");
        }
    }
    auto game = std::make_shared<GameRun>(o, dataDir, std::move(script), std::move(replay), std::move(warnings));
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
