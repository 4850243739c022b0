// The mode selection ("mode") through the real scene: each button stores the
// mode it stands for and opens its scene.
#include <gtest/gtest.h>

#include "front_end/settings_keys.h"
#include "platform/audio/audio.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

TEST(ModeSelection, EachButtonStoresItsModeAndOpensItsScene) {
    struct Case {
        const char* button;
        const char* mode;
        const char* scene;
    };
    const Case cases[] = {{"Btn-Back", keys::kModeFreeplay, "Menu-vx"},
                          {"Btn-Career", keys::kModeCareer, "LevelSelection-vx"},
                          {"Btn-FreePlay", keys::kModeFreeplay, "Game-vx"}};
    for (const Case& c : cases) {
        auto e = test::makeEngine();
        e->settings().setString(keys::kGameMode,
                                c.mode == std::string(keys::kModeCareer) ? keys::kModeFreeplay : keys::kModeCareer);
        test::loadGameScene(*e, "mode");
        GameObject* button = test::byName(*e, c.button);
        ASSERT_NE(button, nullptr) << c.button;
        AudioSource* tap = test::byName(*e, "ModeSystem")->get<AudioSource>();
        const Vec2 at = test::screenOf(*e, button);
        e->input().push({InputEvent::Type::TouchDown, at});
        e->runFrame();
        e->input().push({InputEvent::Type::TouchUp, at});
        // Seen at the end of the tap's frame, just before the scene changes.
        std::string storedAtLoad;
        bool tapPlaying = false, seen = false;
        e->addFrameEndHook([&] {
            if (seen) return;
            seen = true;
            storedAtLoad = e->settings().getString(keys::kGameMode);
            tapPlaying = tap->isPlaying();
        });
        e->runFrame();
        EXPECT_EQ(storedAtLoad, c.mode) << c.button << ": stored before the scene changes";
        EXPECT_TRUE(tapPlaying) << c.button << " plays the tap sound";
        EXPECT_EQ(e->scenes().activeName(), c.scene) << c.button;
    }
}

}  // namespace
}  // namespace sh
