// Cost of stored-settings reads and writes as per-frame code sees them: a store on a real
// file holding the game's keys, the background writer committing while the writes run.
#include "platform/settings/sqlite_settings_store.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// Owns a store in a temporary directory named after the process id, so bench processes running at
// the same time do not share a database.
class BenchStore {
public:
    BenchStore() : dir_(fs::temp_directory_path() / ("settings_bench." + std::to_string(getpid()))) {
        // Leftovers from an earlier process with the same id would otherwise be opened as this
        // run's data.
        fs::remove_all(dir_);
        store_ = std::make_unique<sh::SqliteSettingsStore>((dir_ / "settings.db").string());
        const char* ints[] = {"coin",         "PlayerMoney",        "userLevelAdvance",    "careerLevelID",
                              "careerPrize",  "careerGoalBallance", "careerAvailableTime", "availableProducts",
                              "canUseCandy",  "buyitem_seat",       "buyitem_juke",        "buyitem_flowers",
                              "PolicyAgreed", "_RemoveAds"};
        for (const char* key : ints) store_->setInt(key, 1);
        // Keys count from 0 here but from 1 below: careerProduct_0 holds 1, careerProduct_5 holds
        // 6.
        for (int i = 0; i < 6; ++i) store_->setInt("careerProduct_" + std::to_string(i), i + 1);
        for (int i = 1; i <= 6; ++i) store_->setInt("shopItem-" + std::to_string(i), 0);
        store_->setFloat("musicvolume", 0.5f);
        store_->setString("gameMode", "FREEPLAY");
        store_->flush();
    }
    ~BenchStore() {
        // Members are destroyed only after this body, so without the reset the directory would be
        // removed with the store still alive.
        store_.reset();
        fs::remove_all(dir_);
    }
    sh::SqliteSettingsStore& get() { return *store_; }

private:
    fs::path dir_;
    std::unique_ptr<sh::SqliteSettingsStore> store_;
};

sh::SqliteSettingsStore& store() {
    // Built on the first call and shared by the benchmarks, which call this before their loops, so
    // the seeding is not timed.
    static BenchStore bench;
    return bench.get();
}

void BM_getInt(benchmark::State& state) {
    auto& s = store();
    const std::string key = "coin";
    for (auto _ : state) benchmark::DoNotOptimize(s.getInt(key));
}
BENCHMARK(BM_getInt);

void BM_setInt(benchmark::State& state) {
    auto& s = store();
    const std::string key = "coin";
    int32_t v = 0;
    // Consecutive writes in a run differ (1, 2, 3), so none repeats the value just set.
    for (auto _ : state) s.setInt(key, ++v);
}
BENCHMARK(BM_setInt)->MinTime(2.0);  // long enough for several background commits

void BM_getString(benchmark::State& state) {
    auto& s = store();
    const std::string key = "gameMode";
    for (auto _ : state) benchmark::DoNotOptimize(s.getString(key));
}
BENCHMARK(BM_getString);

}  // namespace
