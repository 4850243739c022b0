// Whole-game costs, headless: a frame of the game scene with customers coming
// and going (no input), and loading the game scene.
#include <benchmark/benchmark.h>

#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/engine/engine.h"
#include "platform/settings/sqlite_settings_store.h"

namespace sh {
namespace {

std::unique_ptr<Engine> makeEngine() {
    EngineConfig cfg;
    cfg.dataDir = STACKHOUSE_DATA_DIR;
    cfg.seed = 1;
    auto e = std::make_unique<Engine>(cfg);
    e->log().setEchoToStderr(false);
    e->setSettings(std::make_unique<SqliteSettingsStore>("", nullptr));
    ComponentRegistry::instance().runStartupHooks(*e);
    return e;
}

void BM_GameSceneFrame(benchmark::State& state) {
    auto e = makeEngine();
    e->scenes().loadNow("Game-vx");
    for (int i = 0; i < 1500; ++i) e->runFrame();  // 30 s in: the seats have filled
    for (auto _ : state) {
        e->runFrame();
        if (e->frameCount() % 6000 == 0) e->scenes().loadNow("Game-vx");  // keep the session from ageing
    }
    state.counters["objects"] = static_cast<double>(e->world().objectCount());
}
BENCHMARK(BM_GameSceneFrame)->Unit(benchmark::kMicrosecond);

void BM_LoadGameScene(benchmark::State& state) {
    auto e = makeEngine();
    e->scenes().loadNow("Game-vx");
    for (auto _ : state) {
        e->scenes().loadNow("Game-vx");
        e->runFrame();
    }
}
BENCHMARK(BM_LoadGameScene)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sh
