// The game played by its own bot, headless: heap allocations in the frames of a
// session where customers are served, and an hour of play.
//   BM_ServingFrameAllocations  every operator new counted, frame by frame, over a
//       quarter of an hour of play (the bot serving, five minutes in: the warm-up, in which
//       the kept template copies grow to what the session needs). "allocsPerFrame" and
//       "allocsMax" count all frames, those that make and destroy customers, items, icons and
//       texts too: both 0. "quietAllocsMax" is the most any frame allocated in which no
//       object was created or destroyed. "keptCopies" is how many template copies wait for
//       reuse at the end ("keptObjects" their objects, beside "liveObjects" in the scene),
//       "madeInWindow" how many objects were made in the window.
//   BM_CareerServingFrameAllocations/LEVEL  the same count over a career level from level 10
//       on, played by the bot from its first frame to its end panel, with no warm-up of its
//       own: the frames counted are those from the first customer paid to the frame before
//       the session ends ("servingFrames"), "allocsPerFrame" and "allocsMax" over those.
//       Still counted there: the first-order guide's stored key (one operator new, once a
//       device) and, run alone, the first routine frame of one size (once a process).
//       "warmUpAllocs" is what the frames before the first payment allocated,
//       "endFrameAllocs" the frame the session ended in (the win stored, the end panel
//       written), "won" 1 when the level ended won.
//   BM_MixedServingFrameAllocations  the same with the desktop's sound in place of the
//       silent one: the engine's mixer steered by the game, and a frame's worth of sound
//       mixed after every frame as a device would (no device here). 0 but for the frame
//       that first plays a clip, which reads its samples (the free-play win sound, once).
//   BM_HourOfPlay  180000 frames (an hour at 50 fps) of free play with the bot: the time,
//       the customers served and paid ("served"), the money they paid ("paid"), the
//       orders refused ("wrong") and the live objects at the end ("objects", flat).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bot/cook_bot.h"
#include "front_end/career_level_setup.h"
#include "platform/audio/mixer_audio.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/engine/engine.h"
#include "platform/settings/sqlite_settings_store.h"
#include "session/main_game_controller.h"

namespace {
std::atomic<long long> allocations{0};

void* counted(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);

    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* countedAligned(std::size_t n, std::align_val_t a) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t align = static_cast<std::size_t>(a);
    if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new(std::size_t n, std::align_val_t a) { return countedAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return countedAligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace sh {
namespace {

// With `mixer`, the game's sound goes through a mixer (22050 Hz stereo, as on the desktop)
// that the caller mixes; *mixer is set to it.
std::unique_ptr<Engine> freePlayWithBot(bool captureLog, Mixer** mixer = nullptr) {
    EngineConfig cfg;
    cfg.dataDir = STACKHOUSE_DATA_DIR;
    cfg.seed = 1;
    auto e = std::make_unique<Engine>(cfg);
    e->log().setEchoToStderr(false);
    e->log().setCapture(captureLog);
    e->setSettings(std::make_unique<SqliteSettingsStore>("", nullptr));
    ComponentRegistry::instance().runStartupHooks(*e);
    if (mixer) {
        auto audio = std::make_unique<MixerAudio>(*e, std::make_unique<Mixer>(22050, 2));
        *mixer = &audio->mixer();
        e->audio().setBackend(std::move(audio));
    }
    bot::CookBot::attach(*e);
    e->scenes().loadNow("Game-vx");
    return e;
}

int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// Runs a frame, and mixes its sound when the game plays through a mixer.
void frameWithSound(Engine& e, Mixer* mixer, std::vector<int16_t>& out) {
    e.runFrame();
    if (mixer) mixer->mix(out.data(), static_cast<int>(out.size()) / mixer->outputChannels());
}

void servingFrames(benchmark::State& state, bool mixed) {
    Mixer* mixer = nullptr;
    auto e = freePlayWithBot(false, mixed ? &mixer : nullptr);
    std::vector<int16_t> sound(441 * 2);  // one 0.02 s frame at 22050 Hz, stereo
    // Five minutes in: the seats have filled, the bot is at work, and every list and pool has
    // grown to the most the session needs at once.
    for (int i = 0; i < 15000; ++i) frameWithSound(*e, mixer, sound);
    const int moneyBefore = MainGameController::totalMoneyMade;
    long long all = 0, allMax = 0, quiet = 0, quietAllocs = 0, quietMax = 0, frames = 0;
    const uint64_t madeBefore = e->world().objectsCreated();
    for (auto _ : state) {
        const uint64_t made = e->world().objectsCreated(), gone = e->world().objectsDestroyed();
        const long long before = allocations.load(std::memory_order_relaxed);
        frameWithSound(*e, mixer, sound);
        const long long n = allocations.load(std::memory_order_relaxed) - before;
        all += n;
        allMax = std::max(allMax, n);
        ++frames;
        if (e->world().objectsCreated() == made && e->world().objectsDestroyed() == gone) {
            ++quiet;
            quietAllocs += n;
            quietMax = std::max(quietMax, n);
        }
    }
    state.counters["allocsPerFrame"] = static_cast<double>(all) / static_cast<double>(frames);
    state.counters["allocsMax"] = static_cast<double>(allMax);
    state.counters["keptCopies"] = static_cast<double>(e->world().templatePool().keptCopies());
    state.counters["keptObjects"] = static_cast<double>(e->world().templatePool().keptObjects());
    state.counters["liveObjects"] = static_cast<double>(e->world().objectCount());
    state.counters["madeInWindow"] = static_cast<double>(e->world().objectsCreated() - madeBefore);
    state.counters["quietFrames"] = static_cast<double>(quiet);
    state.counters["quietAllocs"] = static_cast<double>(quietAllocs);
    state.counters["quietAllocsMax"] = static_cast<double>(quietMax);
    state.counters["paidInWindow"] = MainGameController::totalMoneyMade - moneyBefore;
}
void BM_ServingFrameAllocations(benchmark::State& state) { servingFrames(state, false); }
void BM_MixedServingFrameAllocations(benchmark::State& state) { servingFrames(state, true); }
// A quarter of an hour of play.
BENCHMARK(BM_ServingFrameAllocations)->Iterations(45000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixedServingFrameAllocations)->Iterations(45000)->Unit(benchmark::kMicrosecond);

// The career map's level `id`, as its button hands it to the game scene.
CareerLevel careerLevel(int id) {
    EngineConfig cfg;
    cfg.dataDir = STACKHOUSE_DATA_DIR;
    Engine e(cfg);
    e.log().setEchoToStderr(false);
    e.setSettings(std::make_unique<SqliteSettingsStore>("", nullptr));
    ComponentRegistry::instance().runStartupHooks(e);
    e.scenes().loadNow("LevelSelection-vx");
    CareerLevel level;
    e.world().forEach([&](GameObject& o) {
        if (const auto* s = o.get<CareerLevelSetup>(); s && s->levelID == id) level = s->level();
    });
    return level;
}

void BM_CareerServingFrameAllocations(benchmark::State& state) {
    const CareerLevel level = careerLevel(static_cast<int>(state.range(0)));
    if (level.levelID == 0) {
        state.SkipWithError("the career map has no such level");
        return;
    }
    for (auto _ : state) {
        EngineConfig cfg;
        cfg.dataDir = STACKHOUSE_DATA_DIR;
        cfg.seed = static_cast<uint64_t>(level.levelID);
        auto e = std::make_unique<Engine>(cfg);
        e->log().setEchoToStderr(false);
        e->setSettings(std::make_unique<SqliteSettingsStore>("", nullptr));
        ComponentRegistry::instance().runStartupHooks(*e);
        storeCareerLevel(e->settings(), level);  // as a tap on the level's button stores them
        bot::CookBot::attach(*e);
        e->scenes().loadNow("Game-vx");
        // The whole clock and a little more: the session ends by itself when its time is up.
        const int64_t frameCap = (level.careerAvailableTime + 10) * int64_t{1000000} / cfg.fixedStepUs;
        long long warmUp = 0, endFrame = 0, all = 0, allMax = 0, frames = 0;
        for (int64_t i = 0; i < frameCap && !MainGameController::gameIsFinished; ++i) {
            const bool serving = MainGameController::totalMoneyMade > 0;
            const long long before = allocations.load(std::memory_order_relaxed);
            e->runFrame();
            const long long n = allocations.load(std::memory_order_relaxed) - before;
            if (!serving) {
                warmUp += n;
                continue;
            }
            if (MainGameController::gameIsFinished) {
                endFrame = n;  // the session ended in it: the win stored, the end panel written
                continue;
            }
            all += n;
            allMax = std::max(allMax, n);
            ++frames;
        }
        state.counters["allocsPerFrame"] = frames ? static_cast<double>(all) / static_cast<double>(frames) : 0.0;
        state.counters["allocsMax"] = static_cast<double>(allMax);
        state.counters["servingFrames"] = static_cast<double>(frames);
        state.counters["warmUpAllocs"] = static_cast<double>(warmUp);
        state.counters["endFrameAllocs"] = static_cast<double>(endFrame);
        state.counters["won"] =
            MainGameController::gameIsFinished && MainGameController::totalMoneyMade >= level.careerGoalBallance;
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CareerServingFrameAllocations)->Arg(10)->Arg(21)->Arg(30)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HourOfPlay(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto e = freePlayWithBot(true);
        state.ResumeTiming();
        for (int i = 0; i < 180000; ++i) e->runFrame();
        state.PauseTiming();
        const std::string& log = e->log().captured();
        state.counters["served"] = occurrences(log, "FinalMoney: ");
        state.counters["customers"] = occurrences(log, " would like a ");
        state.counters["wrong"] = occurrences(log, "Order is not correct.");
        state.counters["paid"] = MainGameController::totalMoneyMade;
        state.counters["objects"] = static_cast<double>(e->world().objectCount());
        e.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HourOfPlay)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sh
