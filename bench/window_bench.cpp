// The Sample scene in a real window (run under Xvfb, Mesa llvmpipe): frames per
// second with the frame cap off at 1280x720, and the time from start to the
// first drawn frame, in process and as a whole program run.
//   taskset -c 0,1 xvfb-run -a -s "-screen 0 1920x1080x24" ./build/window_bench
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/app/platform.h"
#include "platform/backend/gles3/gles3_renderer.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/engine/engine.h"
#include "platform/render/render.h"
#include "platform/settings/sqlite_settings_store.h"

namespace {

using Clock = std::chrono::steady_clock;

bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

std::string shotFile() {
    return (std::filesystem::temp_directory_path() / ("window_bench." + std::to_string(getpid()) + ".png")).string();
}

struct WindowedGame {
    std::unique_ptr<sh::Engine> engine;
    std::unique_ptr<sh::Platform> desktop;

    // `guideSeen`: a store where the first-order guide was seen (it holds back every customer
    // but one); otherwise the default store, as before.
    WindowedGame(int w, int h, const char* scene = "Sample", uint64_t seed = 0, bool guideSeen = false) {
        sh::EngineConfig cfg;
        cfg.dataDir = STACKHOUSE_DATA_DIR;
        cfg.headless = false;
        cfg.width = w;
        cfg.height = h;
        cfg.seed = seed;
        engine = std::make_unique<sh::Engine>(cfg);
        engine->log().setEchoToStderr(false);
        if (guideSeen) {
            engine->setSettings(std::make_unique<sh::SqliteSettingsStore>(""));
            engine->settings().setInt("guideDone", 1);
        }
        sh::WindowConfig wc;
        wc.width = w;
        wc.height = h;
        desktop = sh::openPlatform(*engine, wc);
        sh::ComponentRegistry::instance().runStartupHooks(*engine);
        engine->scenes().loadNow(scene);
        engine->time().setTargetFrameRate(0);  // no cap
    }
    ~WindowedGame() {
        desktop.reset();  // the window goes before the engine, as in the game
        engine.reset();
    }
    void frame() {
        desktop->pumpEvents();
        engine->setRealStep(desktop->paceFrame());
        engine->runFrame();
    }
    // Frames of the game's fixed step until frame `n`, whatever the clock says.
    void stepTo(int n) {
        for (int f = 0; f < n; ++f) {
            desktop->pumpEvents();
            desktop->paceFrame();
            engine->setRealStep(20000);
            engine->runFrame();
        }
    }
};

// A full diner: seed 2 with the guide seen seats its fourth customer, all four waiting, by
// frame 1860 (sprite_census draws the same frame for the floor).
constexpr uint64_t kFullDinerSeed = 2;
constexpr int kFullDinerFrame = 1860;

void BM_SampleFrameUncapped(benchmark::State& state) {
    if (!haveDisplay()) return state.SkipWithError("no X display: run under xvfb-run");
    WindowedGame game(1280, 720);
    for (int i = 0; i < 10; ++i) game.frame();  // textures and the font are made in the first frames
    for (auto _ : state) game.frame();
    state.SetItemsProcessed(state.iterations());
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SampleFrameUncapped)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The game scene with the diner filled (customers, bubbles, labels, the kitchen), at the
// window size the arguments give. The first seconds, while the seats fill, are not measured.
void BM_GameFrameUncapped(benchmark::State& state) {
    if (!haveDisplay()) return state.SkipWithError("no X display: run under xvfb-run");
    WindowedGame game(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), "Game-vx");
    for (const auto until = Clock::now() + std::chrono::seconds(4); Clock::now() < until;) game.frame();
    for (auto _ : state) game.frame();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GameFrameUncapped)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5.0)
    ->UseRealTime();

// A full diner (four customers seated and waiting, bubbles, bars, labels, the kitchen), the
// frames that fill it not measured.
void BM_GameFrameFullDiner(benchmark::State& state) {
    if (!haveDisplay()) return state.SkipWithError("no X display: run under xvfb-run");
    WindowedGame game(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), "Game-vx", kFullDinerSeed,
                      true);
    game.stepTo(kFullDinerFrame);
    for (auto _ : state) game.frame();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GameFrameFullDiner)->Args({1280, 720})->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

// The same, drawn into a buffer that keeps the last frame and copied to the window: what a
// frame would cost redrawing only what changed where the driver cannot say how old its back
// buffer is (Xvfb's software GL here), against drawing every frame whole.
void BM_GameFrameFullDinerKeptBuffer(benchmark::State& state) {
    if (!haveDisplay()) return state.SkipWithError("no X display: run under xvfb-run");
    WindowedGame game(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), "Game-vx", kFullDinerSeed,
                      true);
    auto* gl = dynamic_cast<sh::gles3::Gles3Renderer*>(game.engine->render().backend());
    if (!gl) return state.SkipWithError("the window's renderer is not the GL one");
    gl->keepEveryFrame(true);
    game.stepTo(kFullDinerFrame);
    long long drawn = 0;
    for (auto _ : state) {
        game.frame();
        drawn += gl->lastFrame().drawn.area();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawnShare"] = static_cast<double>(drawn) / static_cast<double>(state.iterations()) /
                                   static_cast<double>(state.range(0) * state.range(1));
}
BENCHMARK(BM_GameFrameFullDinerKeptBuffer)
    ->Args({1280, 720})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5.0)
    ->UseRealTime();

// Engine, window, GL and sound set up, the scene loaded and its first frame drawn and read back.
void BM_StartToFirstFrameInProcess(benchmark::State& state) {
    if (!haveDisplay()) return state.SkipWithError("no X display: run under xvfb-run");
    const std::string shot = shotFile();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        WindowedGame game(1280, 720);
        game.engine->render().backend()->keepNextFrame();
        game.frame();
        std::string err;
        if (!game.engine->render().backend()->screenshot(shot, err)) return state.SkipWithError(err.c_str());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    std::filesystem::remove(shot);
}
BENCHMARK(BM_StartToFirstFrameInProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The whole program: start, one frame, its screenshot, exit.
void BM_ProgramRunOneFrame(benchmark::State& state) {
    if (!haveDisplay()) return state.SkipWithError("no X display: run under xvfb-run");
    const std::string shot = shotFile(), settings = shotFile() + ".db";
    for (auto _ : state) {
        const pid_t pid = fork();
        if (pid == 0) {
            execl(STACKHOUSE_BINARY, STACKHOUSE_BINARY, "--scene", "Sample", "--frames", "1", "--screenshot",
                  shot.c_str(), "--settings", settings.c_str(), "--log", "/dev/null", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return state.SkipWithError("the game did not run");
    }
    std::filesystem::remove(shot);
    std::filesystem::remove(settings);
}
BENCHMARK(BM_ProgramRunOneFrame)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace
