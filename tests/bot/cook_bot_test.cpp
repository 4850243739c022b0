// The game's bot plays as a player: from the main menu into free play, serving
// burgers, side orders and coffee; only through the input queue (its touches,
// replayed without it, give the very same session); resting under the pause
// panel and stopping at the end panel of a career level.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bot/cook_bot.h"
#include "front_end/career_level_setup.h"
#include "front_end/settings_keys.h"
#include "platform/core/scene_manager.h"
#include "platform/settings/settings_store.h"
#include "session/main_game_controller.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

struct Touch {
    int64_t frame;
    InputEvent::Type type;
    Vec2 at;
};

// The finger as the game saw it, frame by frame, turned back into the events that make it.
std::shared_ptr<std::vector<Touch>> recordTouches(Engine& e) {
    auto touches = std::make_shared<std::vector<Touch>>();
    e.addFrameBeginHook([&e, touches] {
        const Input& in = e.input();
        if (in.touchCount() == 0) return;
        const int64_t f = e.frameCount();
        if (in.touchPhase() == TouchPhase::Began)
            touches->push_back({f, InputEvent::Type::TouchDown, in.touchPosition()});
        if (in.touchPhase() == TouchPhase::Moved)
            touches->push_back({f, InputEvent::Type::TouchMove, in.touchPosition()});
        if (in.touchPhase() == TouchPhase::Ended)
            touches->push_back({f, InputEvent::Type::TouchUp, in.touchPosition()});
    });
    return touches;
}

int touchesBegun(const std::vector<Touch>& t, int64_t from) {
    int n = 0;
    for (const Touch& x : t) n += x.frame >= from && x.type == InputEvent::Type::TouchDown;
    return n;
}

TEST(CookBot, FromTheMainMenuPlaysFreePlayServingBurgersSidesAndCoffee) {
    auto e = test::makeEngine();
    test::loadGameScene(*e, "Menu-vx");
    bot::CookBot::attach(*e);
    test::runFrames(*e, 9000);  // three minutes
    EXPECT_EQ(e->scenes().activeName(), "Game-vx");
    EXPECT_EQ(e->settings().getString(keys::kGameMode), keys::kModeFreeplay);
    EXPECT_GE(test::timesInLog(*e, "FinalMoney: "), 12) << "a customer comes every 11 s: nearly all are served";
    EXPECT_EQ(test::timesInLog(*e, "Order is not correct."), 0);
    EXPECT_GT(MainGameController::totalMoneyMade, 0);
    // Side orders by their 0-based ids: fries, soda, coffee (made in the coffee maker).
    for (const char* side : {"ID: 0 - Original request ID was: 0", "ID: 1 - Original request ID was: 1",
                             "ID: 2 - Original request ID was: 2"})
        EXPECT_GT(test::timesInLog(*e, side), 0) << side;
}

TEST(CookBot, ActsOnlyThroughTheInputQueue) {
    constexpr int kFrames = 6000;
    auto played = test::makeEngine();
    test::loadGameScene(*played, "Game-vx");
    bot::CookBot::attach(*played);
    const auto touches = recordTouches(*played);
    test::runFrames(*played, kFrames);
    const std::string log = played->log().captured();
    const int money = MainGameController::totalMoneyMade;
    ASSERT_GE(test::timesInLog(*played, "FinalMoney: "), 5);

    // The same touches fed by hand to a session without the bot.
    auto replayed = test::makeEngine();
    test::loadGameScene(*replayed, "Game-vx");
    size_t next = 0;
    Engine& r = *replayed;
    r.addInputFeedHook([&] {
        for (; next < touches->size() && (*touches)[next].frame == r.frameCount(); ++next)
            r.input().push({(*touches)[next].type, (*touches)[next].at});
    });
    test::runFrames(r, kFrames);
    EXPECT_EQ(MainGameController::totalMoneyMade, money);
    EXPECT_EQ(r.log().captured(), log);
}

TEST(CookBot, RestsUnderThePausePanelAndPlaysOnAfterIt) {
    auto e = test::makeEngine();
    test::loadGameScene(*e, "Game-vx");
    bot::CookBot::attach(*e);
    const auto touches = recordTouches(*e);
    test::runFrames(*e, 1500);
    e->input().push({InputEvent::Type::KeyDown, Vec2(0), Key::P});
    test::runFrames(*e, 10);  // a drag under way ends
    ASSERT_TRUE(test::byName(*e, "PausePanel")->activeInHierarchy());
    const int64_t pausedFrom = e->frameCount();
    test::runFrames(*e, 500);
    // The pause brings a full-screen ad, which the bot closes as a player does; nothing else is touched.
    GameObject* adClose = test::byName(*e, "AdClose");
    for (const Touch& t : *touches)
        if (t.frame >= pausedFrom && t.type == InputEvent::Type::TouchDown) {
            EXPECT_TRUE(adClose && t.at == test::screenOf(*e, adClose))
                << "a touch at frame " << t.frame << " while paused";
        }
    EXPECT_TRUE(test::byName(*e, "PausePanel")->activeInHierarchy()) << "the bot leaves the pause to the player";

    const int servedBefore = test::timesInLog(*e, "FinalMoney: ");
    e->input().push({InputEvent::Type::KeyDown, Vec2(0), Key::P});
    test::runFrames(*e, 3000);
    EXPECT_GT(test::timesInLog(*e, "FinalMoney: "), servedBefore);
}

TEST(CookBot, PlaysACareerLevelToTheEndPanelAndStops) {
    auto map = test::makeEngine();
    test::loadGameScene(*map, "LevelSelection-vx");
    CareerLevel first;
    map->world().forEach([&](GameObject& o) {
        if (const auto* s = o.get<CareerLevelSetup>(); s && s->levelID == 1) first = s->level();
    });
    ASSERT_EQ(first.levelID, 1);

    auto e = test::makeEngine();
    storeCareerLevel(e->settings(), first);
    test::loadGameScene(*e, "Game-vx");
    bot::CookBot::attach(*e);
    const auto touches = recordTouches(*e);
    for (int i = 0; i < (first.careerAvailableTime + 10) * 50 && !MainGameController::gameIsFinished; ++i)
        e->runFrame();
    ASSERT_TRUE(MainGameController::gameIsFinished);
    EXPECT_EQ(test::timesInLog(*e, "Wow, You beat the level! :)"), 1);
    test::runFrames(*e, 10);
    ASSERT_TRUE(test::byName(*e, "EndGamePanel")->activeInHierarchy());
    const int64_t endedAt = e->frameCount();
    test::runFrames(*e, 500);
    EXPECT_EQ(touchesBegun(*touches, endedAt), 0) << "the end panel's buttons are the player's to choose";
    EXPECT_EQ(e->scenes().activeName(), "Game-vx");
}

}  // namespace
}  // namespace sh
