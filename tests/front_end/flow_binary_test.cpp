// The front end from a fresh store through the real binary and an input script:
// the notice, the splash, the menu, a coin pack, the 3D shop (the extra seat
// bought), back to the menu, free play, and the game scene with the seat shown.
// The ad service is given no fill, so no ad card takes a scripted tap.
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"
#include "support/run_binary.h"

namespace sh {
namespace {

constexpr const char* kScript = R"(# privacy notice: continue
5 down @Btn-Continue
6 up
# the splash opens the menu 2 s later; the coin packs
120 down @Btn-BuyCoins
121 up
135 down @coinpack_3
136 up
150 down @Btn-Back
151 up
# the 3D shop: the extra seat, then the 3D back button
165 down @Btn-Shop
166 up
180 down @shopItem-1
181 up
245 down @BackButton
246 up
# free play
310 down @Btn-Play
311 up
325 down @Btn-FreePlay
326 up
)";

struct Checkpoint {
    int frame;
    const char* scene;
};

const Checkpoint kCheckpoints[] = {{4, "Privacy"},          {100, "Splash"},  {119, "Menu-vx"}, {134, "BuyCoinPack-vx"},
                                   {140, "BuyCoinPack-vx"}, {160, "Menu-vx"}, {179, "Shop-vx"}, {240, "Shop-vx"},
                                   {250, "Shop-vx"},        {290, "Shop-vx"}, {300, "Menu-vx"}, {320, "mode"},
                                   {370, "Game-vx"}};  // the 3D back button leaves 1 s after its tap

const nlohmann::json* findObject(const nlohmann::json& frame, const std::string& path) {
    for (const auto& o : frame["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

TEST(Flow, ScriptedRunOfTheRealBinaryFromAFreshStore) {
    const std::string store = test::tempPath("flow_binary.db");
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::remove((store + suffix).c_str());
    const std::string input = test::tempPath("flow_binary.input"), ads = test::tempPath("flow_binary_ads.json"),
                      dump = test::tempPath("flow_binary_dump.json"), log = test::tempPath("flow_binary.log");
    std::ofstream(input) << kScript;
    std::ofstream(ads)
        << R"({"fillRate": 0, "loadDelay": 0.5, "videoOutcome": "finish", "videoLength": 3, "closeAfter": 2})";
    std::string at;
    for (const Checkpoint& c : kCheckpoints) at += (at.empty() ? "" : ",") + std::to_string(c.frame);

    const auto run = test::runGame({"--headless", "--frames", "370", "--settings", store, "--input", input, "--ads",
                                    ads, "--dump", dump, "--dump-at", at, "--log", log});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto doc = nlohmann::json::parse(test::readFile(dump));
    ASSERT_EQ(doc["frames"].size(), std::size(kCheckpoints));
    for (size_t i = 0; i < std::size(kCheckpoints); ++i) {
        EXPECT_EQ(doc["frames"][i]["frame"], kCheckpoints[i].frame);
        EXPECT_EQ(doc["frames"][i]["scene"], kCheckpoints[i].scene) << "frame " << kCheckpoints[i].frame;
    }
    const nlohmann::json& game = doc["frames"].back();
    for (const auto& [path, active] :
         {std::pair{"Diner/ExtraSeat", true}, {"Diner/Jukebox", false}, {"Diner/Flowers", false}}) {
        const nlohmann::json* o = findObject(game, path);
        ASSERT_NE(o, nullptr) << path;
        EXPECT_EQ((*o)["active"], active) << path;
    }

    const auto settings = test::runGame({"--settings", store, "--print-settings"});
    ASSERT_EQ(settings.status, 0) << settings.err;
    const auto stored = nlohmann::json::parse(settings.out);
    EXPECT_EQ(stored["PolicyAgreed"]["value"], 1);
    EXPECT_EQ(stored["shopItem-1"]["value"], 1);
    EXPECT_EQ(stored["coin"]["value"], 100);  // 100 from the menu, 300 from the pack, 300 for the seat
    EXPECT_EQ(stored["PlayerMoney"]["value"], 100);
    EXPECT_EQ(stored["gameMode"]["value"], "FREEPLAY");
}

}  // namespace
}  // namespace sh
