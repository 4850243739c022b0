// Screenshots of every scene in a real window (run under Xvfb), frame for
// frame the same in every run: the game runs with its real window, renderer
// and sound, but each frame advances by a fixed 20 ms instead of the clock's
// time, so two builds draw the very same frames and their pictures can be
// compared pixel by pixel (image_diff).
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" scene_shots OUT_DIR
// writes OUT_DIR/SCENE.FRAME.png: every scene at frames 3 and 300, the game scene also at 700.
//
//   scene_shots --changed-only OUT_DIR
// the same frames as the renderer draws them in play, each redrawing only what changed since
// the one before (into a buffer that keeps the last frame), instead of drawn whole for the shot.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "platform/app/platform.h"
#include "platform/backend/gles3/gles3_renderer.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/engine/engine.h"
#include "platform/render/render.h"
#include "platform/settings/sqlite_settings_store.h"
#include "platform/system/app_services.h"

namespace {

constexpr long long kStepUs = 20000;

bool shoot(const std::string& scene, const std::set<long long>& frames, const std::string& dir, bool changedOnly) {
    sh::EngineConfig cfg;
    cfg.dataDir = STACKHOUSE_DATA_DIR;
    cfg.headless = false;
    cfg.seed = 1;
    cfg.width = 1280;
    cfg.height = 720;
    auto engine = std::make_unique<sh::Engine>(cfg);
    engine->log().setEchoToStderr(false);
    engine->setSettings(std::make_unique<sh::SqliteSettingsStore>(""));
    engine->app().setNetworkOverride(false);
    sh::WindowConfig wc;
    wc.width = cfg.width;
    wc.height = cfg.height;
    // In the game's order: the scene loads before the window opens.
    sh::ComponentRegistry::instance().runStartupHooks(*engine);
    engine->scenes().loadNow(scene);
    auto desktop = sh::openPlatform(*engine, wc);
    if (changedOnly) {
        auto* gl = dynamic_cast<sh::gles3::Gles3Renderer*>(engine->render().backend());
        if (!gl) throw std::runtime_error("the window's renderer is not the GL one");
        gl->keepEveryFrame(true);
    }
    bool ok = true;
    for (long long f = 1; f <= *frames.rbegin(); ++f) {
        desktop->pumpEvents();
        engine->setRealStep(kStepUs);
        const bool wanted = frames.count(f) != 0;
        if (wanted && !changedOnly) engine->render().backend()->keepNextFrame();
        engine->runFrame();
        if (!wanted) continue;
        std::string err;
        const std::string file = dir + "/" + scene + "." + std::to_string(f) + ".png";
        if (!engine->render().backend()->screenshot(file, err)) {
            std::fprintf(stderr, "scene_shots: %s: %s\n", file.c_str(), err.c_str());
            ok = false;
        }
    }
    desktop.reset();  // the window goes before the engine, as in the game
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const bool changedOnly = argc == 3 && std::string(argv[1]) == "--changed-only";
    if (argc != 2 && !changedOnly) {
        std::fprintf(stderr, "usage: scene_shots [--changed-only] OUT_DIR (under an X display)\n");
        return 2;
    }
    const std::string dir = argv[argc - 1];
    std::filesystem::create_directories(dir);
    bool ok = true;
    for (const char* scene : {"Privacy", "Splash", "Menu-vx", "mode", "LevelSelection-vx", "Game-vx", "Shop-vx",
                              "Shop-ui", "BuyCoinPack-vx", "KorvelSDK"}) {
        const std::set<long long> frames =
            std::string(scene) == "Game-vx" ? std::set<long long>{3, 300, 700} : std::set<long long>{3, 300};
        try {
            ok = shoot(scene, frames, dir, changedOnly) && ok;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "scene_shots: %s: %s\n", scene, e.what());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
