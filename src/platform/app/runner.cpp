#include "platform/app/runner.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

#include "platform/ads/local_ad_service.h"
#include "platform/app/app_services.h"
#include "platform/app/options.h"
#include "platform/app/window.h"
#include "platform/core/dump.h"
#include "platform/core/engine.h"
#include "platform/core/json_file.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/input/input_script.h"
#include "platform/render/render.h"
#include "platform/settings/settings_store.h"

namespace sh {

namespace {

constexpr const char* kVersion = "stackhouse 0.1.0";

int fail(const std::string& msg) {
    std::fprintf(stderr, "stackhouse: %s\n", msg.c_str());
    return 2;
}

void printSettings(SettingsStore& store) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    std::string text = "{";
    bool first = true;
    for (const auto& e : store.entries()) {
        if (!first) text += ", ";
        first = false;
        text += nlohmann::json(e.key).dump() + ": {\"type\": ";
        if (auto* i = std::get_if<int32_t>(&e.value))
            text += "\"int\", \"value\": " + std::to_string(*i);
        else if (auto* f = std::get_if<float>(&e.value))
            text += "\"float\", \"value\": " + formatFloat(*f);
        else
            text += "\"string\", \"value\": " + nlohmann::json(std::get<std::string>(e.value)).dump();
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

// Opens the store (--settings or the platform's folder) and writes the --set values.
void openSettings(Engine& engine, const Options& o) {
    const std::string store = o.settings ? *o.settings : AppServices::userDataFolder() + "/settings.db";
    engine.setSettings(std::make_unique<SettingsStore>(store, [&](const std::string& w) { engine.log().warning(w); }));
    for (const SettingAssignment& s : o.sets) {
        if (s.type == 'i') engine.settings().setInt(s.key, s.intValue);
        else if (s.type == 'f') engine.settings().setFloat(s.key, s.floatValue);
        else engine.settings().setString(s.key, s.text);
    }
}

bool writeDumps(const std::string& file, const std::vector<std::string>& dumps) {
    std::ofstream out(file, std::ios::binary);
    if (!out) return false;
    out << "{\"frames\": [";
    for (size_t i = 0; i < dumps.size(); ++i) out << (i ? ", " : "") << dumps[i];
    out << "]}\n";
    return true;
}

int run(const Options& o, const std::string& dataDir) {
    Engine engine(engineConfig(o, dataDir));
    if (o.log && !engine.log().openFile(*o.log)) return fail("--log: cannot write " + *o.log);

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

    std::optional<InputScript> script;
    if (o.input) script = InputScript::load(*o.input);
    if (script) engine.addInputFeedHook([&] { script->feed(engine, engine.frameCount()); });

    std::vector<std::string> dumps;
    const std::set<long long> dumpAt(o.dumpAt.begin(), o.dumpAt.end());
    if (o.dump)
        engine.addFrameEndHook([&] {
            const long long f = engine.frameCount();
            const bool last = o.frames && f == *o.frames;
            if (dumpAt.empty() ? last : dumpAt.count(f) != 0) dumps.push_back(dumpFrame(engine));
        });

    std::unique_ptr<DesktopBackend> desktop;
    if (!o.headless) {
        WindowConfig wc;
        wc.width = o.width;
        wc.height = o.height;
        wc.fullscreen = o.fullscreen;
        try {
            desktop = createDesktopBackend(engine, wc);
        } catch (const std::runtime_error& e) {
            return fail(std::string("cannot open a window: ") + e.what() + " (use --headless --frames N)");
        }
    }

    ComponentRegistry::instance().runStartupHooks(engine);
    const auto& order = engine.scenes().buildOrder();
    if (order.empty() && !o.scene) return fail("data/build.json lists no scenes");
    engine.scenes().loadNow(o.scene ? *o.scene : order.front());

    while (!engine.quitRequested()) {
        if (o.frames && engine.frameCount() >= *o.frames) break;
        if (desktop) {
            if (!desktop->pumpEvents()) break;
            engine.setRealStep(desktop->paceFrame());
        }
        const long long shotFrame = o.screenshotAt ? *o.screenshotAt : o.frames.value_or(1);
        if (o.screenshot && engine.frameCount() + 1 == shotFrame && engine.render().backend())
            engine.render().backend()->keepNextFrame();
        engine.runFrame();
        if (o.screenshot && engine.frameCount() == shotFrame) {
            std::string err;
            if (!engine.render().backend() || !engine.render().backend()->screenshot(*o.screenshot, err))
                engine.log().error("screenshot not written: " + err);
        }
    }

    if (o.dump && !writeDumps(*o.dump, dumps)) return fail("--dump: cannot write " + *o.dump);
    return 0;
}

}  // namespace

std::string findDataDir(const std::string& argv0) {
    if (const char* env = std::getenv("STACKHOUSE_DATA"); env && *env) return env;
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) exe = std::filesystem::absolute(argv0, ec);
    for (std::filesystem::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (std::filesystem::exists(dir / "data/build.json")) return (dir / "data").string();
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
