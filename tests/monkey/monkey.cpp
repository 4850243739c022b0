// Random play: seeded random taps, drags, long holds, several events in one frame
// and the P, R and Escape keys, on one scene of the build (brought back whenever
// the flow leaves it) or from the first scene on (the flow moves by itself), with
// the game's invariants checked after every frame (invariants.h).
//
//   stackhouse_monkey (--scene NAME | --flow) [--frames N] [--seed S] [--data DIR] [--log FILE]
//
// Exit 0 when every frame held; 1 with the frame, scene, seed and the broken rule
// on standard error; 2 on bad arguments. Sanitizer reports end the run as well.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "invariants.h"
#include "platform/core/assets.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/engine/engine.h"
#include "platform/input/input_script.h"
#include "platform/settings/sqlite_settings_store.h"
#include "random_finger.h"

namespace {

struct Args {
    std::string scene;  // empty: the flow from the first scene
    bool flow = false;
    long long frames = 3000;
    uint64_t seed = 1;
    std::string dataDir = STACKHOUSE_DATA_DIR;
    std::string logFile;  // the game's log lines, for looking at what the player did
};

bool parse(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string k = argv[i];
        const bool hasValue = i + 1 < argc;
        if (k == "--flow")
            a.flow = true;
        else if (k == "--scene" && hasValue)
            a.scene = argv[++i];
        else if (k == "--frames" && hasValue)
            a.frames = std::atoll(argv[++i]);
        else if (k == "--seed" && hasValue)
            a.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (k == "--data" && hasValue)
            a.dataDir = argv[++i];
        else if (k == "--log" && hasValue)
            a.logFile = argv[++i];
        else
            return false;
    }
    return a.flow != !a.scene.empty() && a.frames > 0;
}

std::unique_ptr<sh::Engine> makeEngine(const Args& a) {
    sh::ComponentRegistry::instance().resetShared();
    sh::EngineConfig cfg;
    cfg.dataDir = a.dataDir;
    cfg.headless = true;
    cfg.seed = a.seed;
    auto e = std::make_unique<sh::Engine>(cfg);
    e->log().setEchoToStderr(false);
    if (!a.logFile.empty()) e->log().openFile(a.logFile);
    e->setSettings(
        std::make_unique<sh::SqliteSettingsStore>("", [&eng = *e](const std::string& w) { eng.log().warning(w); }));
    sh::ComponentRegistry::instance().runStartupHooks(*e);
    return e;
}

int fail(const Args& a, sh::Engine& e, long long played, const std::string& what) {
    std::fprintf(stderr, "monkey: seed %llu, %s, frame %lld (%lld played), scene \"%s\": %s\n",
                 static_cast<unsigned long long>(a.seed), a.flow ? "flow" : a.scene.c_str(),
                 static_cast<long long>(e.frameCount()), played, e.scenes().activeName().c_str(), what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    Args a;
    if (!parse(argc, argv, a)) {
        std::fprintf(
            stderr,
            "usage: stackhouse_monkey (--scene NAME | --flow) [--frames N] [--seed S] [--data DIR] [--log FILE]\n");
        return 2;
    }
    long long played = 0, reloads = 0, starts = 0;
    size_t loads = 0;
    sh::monkey::RandomFinger finger(a.seed);
    // The exit button quits the game; the player starts it again (a new engine).
    while (played < a.frames) {
        auto engine = makeEngine(a);
        sh::Engine& e = *engine;
        sh::monkey::Invariants rules(e);
        finger.setEngine(e);
        const std::string first = a.flow ? e.scenes().buildOrder().front() : a.scene;
        ++starts;
        try {
            e.scenes().loadNow(first);
            while (played < a.frames && !e.quitRequested()) {
                finger.play();
                e.runFrame();
                ++played;
                if (std::string broken = rules.check(); !broken.empty()) return fail(a, e, played, broken);
                // On one scene, the flow is brought back whenever it leaves.
                if (!a.flow && e.scenes().activeName() != a.scene) {
                    e.scenes().loadNow(a.scene);
                    ++reloads;
                }
            }
        } catch (const sh::DataError& err) {
            return fail(a, e, played, std::string("the game refused its own data: ") + err.what());
        } catch (const sh::ScriptError& err) {
            return fail(a, e, played, err.what());
        }
        loads += rules.loadsSeen();
    }
    std::printf(
        "monkey: seed %llu, %s: %lld frames held every rule (%lld starts, %zu scene loads, %lld brought back; %s)\n",
        static_cast<unsigned long long>(a.seed), a.flow ? "flow" : a.scene.c_str(), played, starts, loads, reloads,
        finger.summary().c_str());
    return 0;
}
