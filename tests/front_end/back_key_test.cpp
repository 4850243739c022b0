// The device's back key on every scene of the build: where it leads, or what it
// opens. Each scene is loaded on a fresh store and given a few frames first.
#include <set>

#include <gtest/gtest.h>

#include "front_end/settings_keys.h"
#include "platform/ui/ui.h"
#include "session/pause_manager.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

void pressBack(Engine& e) {
    e.input().push({InputEvent::Type::KeyDown, Vec2(0), Key::Escape});
    e.runFrame();
    e.input().push({InputEvent::Type::KeyUp, Vec2(0), Key::Escape});
    e.runFrame();
}

bool shown(Engine& e, const char* name) {
    GameObject* o = test::byName(e, name);
    return o && o->activeInHierarchy();
}

struct BackCase {
    const char* scene;
    const char* leadsTo;  // the scene active a few frames after the key
};

// Every scene of the build has a row: a new scene must say what its back key does.
const BackCase kCases[] = {
    {"Privacy", "Privacy"},         // the notice stays until it is answered
    {"Splash", "Splash"},           // the splash keeps its own 2 s
    {"Menu-vx", "Menu-vx"},         // opens the exit panel (below)
    {"mode", "Menu-vx"},            //
    {"LevelSelection-vx", "mode"},  // where the player came from
    {"Game-vx", "Game-vx"},         // pauses (below)
    {"Shop-vx", "Menu-vx"},         //
    {"BuyCoinPack-vx", "Menu-vx"},  //
    {"KorvelSDK", "KorvelSDK"},     // the ad test panel has no way back
    {"Shop-ui", "Shop-vx"},         // the UI shop is entered from the 3D shop
    {"Sample", "Sample"},           //
};

TEST(BackKeyEverywhere, EverySceneOfTheBuildHasItsAnswer) {
    auto e = test::makeEngine();
    std::set<std::string> inTable;
    for (const BackCase& c : kCases) inTable.insert(c.scene);
    for (const auto& s : e->buildSettings()["scenes"]) EXPECT_TRUE(inTable.count(s.get<std::string>())) << s;

    for (const BackCase& c : kCases) {
        SCOPED_TRACE(c.scene);
        auto g = test::makeEngine();
        test::loadGameScene(*g, c.scene);
        test::runFrames(*g, 3);
        pressBack(*g);
        test::runFrames(*g, 15);  // past a back control's own short wait
        EXPECT_EQ(g->scenes().activeName(), c.leadsTo);
        if (std::string(c.scene) == "Game-vx") {
            EXPECT_TRUE(PauseManager::isPaused);
        }
        if (std::string(c.scene) == "LevelSelection-vx") {
            EXPECT_EQ(g->settings().getString(keys::kGameMode), keys::kModeFreeplay);
        }
    }
}

TEST(BackKeyEverywhere, OnTheMainMenuItAsksWhetherToQuit) {
    auto e = test::makeEngine();
    test::loadGameScene(*e, "Menu-vx");
    test::runFrames(*e, 3);
    pressBack(*e);
    EXPECT_TRUE(shown(*e, "ExitPanel"));
    EXPECT_FALSE(shown(*e, "MainMenu"));
    pressBack(*e);  // on the exit panel the key answers No
    EXPECT_FALSE(shown(*e, "ExitPanel"));
    EXPECT_TRUE(shown(*e, "MainMenu"));
    EXPECT_FALSE(e->quitRequested());

    pressBack(*e);
    test::tapObject(*e, test::byName(*e, "Btn-ExitNo"));
    EXPECT_FALSE(shown(*e, "ExitPanel"));
    EXPECT_TRUE(shown(*e, "MainMenu"));
    pressBack(*e);
    test::tapObject(*e, test::byName(*e, "Btn-ExitYes"));
    EXPECT_TRUE(e->quitRequested());
}

TEST(BackKeyEverywhere, OnAMenuPanelItGoesBackToTheMenu) {
    const std::pair<const char*, const char*> panels[] = {{"Btn-Settings", "SettingPanel"},
                                                          {"Btn-RateUs", "RateUsPanel"}};
    for (const auto& [button, panel] : panels) {
        SCOPED_TRACE(panel);
        auto e = test::makeEngine();
        test::loadGameScene(*e, "Menu-vx");
        test::runFrames(*e, 3);
        test::tapObject(*e, test::byName(*e, button));
        ASSERT_TRUE(shown(*e, panel));
        pressBack(*e);
        EXPECT_FALSE(shown(*e, panel));
        EXPECT_TRUE(shown(*e, "MainMenu"));
        EXPECT_FALSE(shown(*e, "ExitPanel"));
    }
}

}  // namespace
}  // namespace sh
