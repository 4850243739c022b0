// Engine core costs: one frame of 1,000 objects with 2,000 components, starting
// and finishing 1,000 routines, a lookup by tag among 1,000 objects, and loading
// the largest scene of the build.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/engine/engine.h"
#include "platform/settings/sqlite_settings_store.h"

namespace sh {
namespace {

class Spinner : public Component {
    SH_COMPONENT(Spinner)
public:
    float angle = 0;
    void update() override {
        // The angle sums up over the frames and is not wrapped, so every object gets a new
        // rotation each time the clock has moved on.
        angle += engine().time().deltaTime() * 90.0f;
        gameObject().setLocalEuler({0, 0, angle});
    }
};

class Bobber : public Component {
    SH_COMPONENT(Bobber)
public:
    void lateUpdate() override {
        // The whole position is read back first, so that only y changes and x and z keep their
        // values.
        Vec3 p = gameObject().localPosition();
        p.y = std::sin(engine().time().time());
        gameObject().setLocalPosition(p);
    }
};

class Pulse : public Component {
    SH_COMPONENT(Pulse)
public:
    // Suspends twice, which the two runFrame calls of BM_Start1000RoutinesAndFinishThem match.
    // With more waits here, routines would still be pending when the next iteration starts 1,000
    // more.
    Routine beat() {
        co_await nextFrame();
        co_await nextFrame();
    }
};

std::unique_ptr<Engine> makeEngine() {
    EngineConfig cfg;
    cfg.dataDir = STACKHOUSE_DATA_DIR;
    auto e = std::make_unique<Engine>(cfg);
    // Echoing the log to stderr would put terminal output into the timings.
    e->log().setEchoToStderr(false);
    return e;
}

void BM_FrameOf1000ObjectsWith2000Components(benchmark::State& state) {
    auto e = makeEngine();
    for (int i = 0; i < 1000; ++i) {
        GameObject* o = e->createObject("obj" + std::to_string(i));
        o->add<Spinner>();
        o->add<Bobber>();
    }
    // One frame runs untimed, so what happens only in the first frame stays out of the figure.
    e->runFrame();
    for (auto _ : state) e->runFrame();
    // An item is one component in one frame: 1000 objects times 2. Change it together with the
    // loop above.
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_FrameOf1000ObjectsWith2000Components);

void BM_Start1000RoutinesAndFinishThem(benchmark::State& state) {
    auto e = makeEngine();
    std::vector<Pulse*> pulses;
    for (int i = 0; i < 1000; ++i) pulses.push_back(e->createObject("p")->add<Pulse>());
    e->runFrame();
    for (auto _ : state) {
        for (Pulse* p : pulses) p->startRoutine(p->beat());
        e->runFrame();
        e->runFrame();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Start1000RoutinesAndFinishThem);

void BM_FindWithTagAmong1000(benchmark::State& state) {
    auto e = makeEngine();
    // Every tenth object is a "customer" (100 of them), the other 900 share "prop0" to "prop6".
    // The single "serverPlate" is created after them all.
    for (int i = 0; i < 1000; ++i)
        e->createObject("o")->setTag(i % 10 == 0 ? "customer" : "prop" + std::to_string(i % 7));
    e->createObject("plate")->setTag("serverPlate");
    // DoNotOptimize keeps the compiler from dropping a lookup whose result nobody reads.
    for (auto _ : state) benchmark::DoNotOptimize(e->findWithTag("serverPlate"));
}
BENCHMARK(BM_FindWithTagAmong1000);

void BM_FindAllWithTagAmong1000(benchmark::State& state) {
    auto e = makeEngine();
    // 100 of the 1,000 objects match, so the time covers building a result of that size as well as
    // finding it.
    for (int i = 0; i < 1000; ++i) e->createObject("o")->setTag(i % 10 == 0 ? "customer" : "prop");
    for (auto _ : state) benchmark::DoNotOptimize(e->findAllWithTag("customer"));
}
BENCHMARK(BM_FindAllWithTagAmong1000);

// The largest scene file of the build (its parts counted in).
std::string largestScene(Engine& e) {
    std::string best;
    uintmax_t bestSize = 0;
    for (const std::string& name : e.scenes().buildOrder()) {
        const std::string file = e.assets().path("scenes/" + name + ".json");
        std::error_code ec;
        uintmax_t size = std::filesystem::file_size(file, ec);
        // A scene whose file size cannot be read is passed over.
        if (ec) continue;
        std::ifstream in(file);
        // With exceptions off, broken JSON gives a discarded value, which is no object, so that
        // scene counts with its own file size alone.
        const auto doc = nlohmann::json::parse(in, nullptr, false);
        if (doc.is_object() && doc.contains("include"))
            for (const auto& p : doc["include"])
                size +=
                    std::filesystem::file_size(e.assets().path("scenes/parts/" + p.get<std::string>() + ".json"), ec);
        // On a tie the scene earlier in the build order stays. The name is empty if no scene file
        // could be measured.
        if (size > bestSize) bestSize = size, best = name;
    }
    return best;
}

void BM_LoadLargestScene(benchmark::State& state) {
    auto e = makeEngine();
    e->setSettings(std::make_unique<SqliteSettingsStore>("", nullptr));
    ComponentRegistry::instance().runStartupHooks(*e);
    const std::string name = largestScene(*e);
    state.SetLabel(name);
    e->scenes().loadNow(name);  // first load reads the templates and assets
    for (auto _ : state) {
        e->scenes().loadNow(name);
        // The frame after the load is timed too, so work put off until the scene's first frame
        // counts.
        e->runFrame();
    }
}
BENCHMARK(BM_LoadLargestScene)->Unit(benchmark::kMicrosecond);

}  // namespace
SH_REGISTER_COMPONENT(Spinner);
SH_REGISTER_COMPONENT(Bobber);
SH_REGISTER_COMPONENT(Pulse);
}  // namespace sh
