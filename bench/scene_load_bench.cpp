// Loading a scene file grows linearly with its objects: flat scenes of 10^3 to
// 10^5 objects (each with a name, a tag, a position, a label and a reference to
// the object before it), and the same with every tenth object holding a child.
// The complexity fit reports the growth; "oN" with a flat per-object time is linear.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/engine/engine.h"
#include "platform/settings/sqlite_settings_store.h"

namespace sh {
namespace {

// A component whose one field is a scene path, so every object costs a reference lookup.
class LoadBenchLink : public Component {
    SH_COMPONENT(LoadBenchLink)
public:
    ObjRef target;
    void fields(FieldVisitor& f) override { f("target", target); }
};

std::string writeScene(int objects, bool withChildren) {
    const std::string file =
        (std::filesystem::temp_directory_path() /
         ("stackhouse-load-bench-" + std::to_string(objects) + (withChildren ? "c" : "f") + ".json"))
            .string();
    std::ofstream out(file);
    out << "{\"objects\": [\n";
    const char* tags[] = {"customer", "prop", "seat", "", "ingredient"};
    for (int i = 0; i < objects; ++i) {
        out << (i ? ",\n" : "") << "{\"name\": \"Obj" << i << "\", \"tag\": \"" << tags[i % 5] << "\", \"position\": ["
            << i % 100 << ", " << i / 100 << ", 0], \"components\": [";
        out << "{\"type\": \"LoadBenchLink\", \"fields\": {\"target\": "
            << (i ? "\"Obj" + std::to_string(i - 1) + "\"" : "null") << "}}]";
        if (withChildren && i % 10 == 0) out << ", \"children\": [{\"name\": \"Child\", \"tag\": \"prop\"}]";
        out << "}";
    }
    out << "\n]}\n";
    return file;
}

void loadScene(benchmark::State& state, bool withChildren) {
    const int n = static_cast<int>(state.range(0));
    const std::string file = writeScene(n, withChildren);
    EngineConfig cfg;
    cfg.dataDir = STACKHOUSE_DATA_DIR;
    auto e = std::make_unique<Engine>(cfg);
    e->log().setEchoToStderr(false);
    e->setSettings(std::make_unique<SqliteSettingsStore>("", nullptr));
    for (auto _ : state) {
        e->scenes().loadFile(file, "LoadBench");
        state.PauseTiming();
        e->world().destroySceneObjects();  // the next load starts from an empty world
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
    std::filesystem::remove(file);
}

void BM_LoadFlatScene(benchmark::State& state) { loadScene(state, false); }
BENCHMARK(BM_LoadFlatScene)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_LoadSceneWithChildren(benchmark::State& state) { loadScene(state, true); }
BENCHMARK(BM_LoadSceneWithChildren)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
SH_REGISTER_COMPONENT(LoadBenchLink);
}  // namespace sh
