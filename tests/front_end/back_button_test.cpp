// The back control: a touch going down on "BackButton" enlarges it and leaves
// 0.15 s later; the back key leaves at once; a back control that names no scene
// of the build is refused when its scene loads.
#include <gtest/gtest.h>

#include "front_end/back_button.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

// Records the first frame that asks for a scene change, and the back button's
// state then (the scene, and the button with it, is gone after that frame).
struct LoadWatch {
    int64_t frame = -1;
    float time = -1;
    Vec3 buttonScale{-1};
    bool clickPlaying = false;
    explicit LoadWatch(Engine& e) {
        e.addFrameEndHook([this, &e] {
            if (frame >= 0 || !e.scenes().loadPending()) return;
            frame = e.frameCount();
            time = e.time().time();
            if (GameObject* b = test::byName(e, "BackButton")) {
                buttonScale = b->localScale();
                clickPlaying = b->get<AudioSource>()->isPlaying();
            }
        });
    }
};

struct ScaleCase {
    Vec3 scale;
    Vec3 expected;
};

class BackButtonScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(BackButtonScale, LeavesAfterTouchDownEnlargedAlongXAndZ) {
    auto e = test::makeEngine();
    test::loadFixture(*e, "front2_back");
    LoadWatch watch(*e);
    GameObject* button = test::byName(*e, "BackButton");
    button->setLocalScale(GetParam().scale);
    test::runFrames(*e, 3);

    e->input().push({InputEvent::Type::TouchDown, test::screenOf(*e, button)});
    e->runFrame();
    const float downAt = e->time().time();
    EXPECT_EQ(button->localScale(), GetParam().expected);
    EXPECT_TRUE(button->get<AudioSource>()->isPlaying());

    // The finger stays down: no second enlargement, and the scene goes once the wait is over.
    while (watch.frame < 0 && e->frameCount() < 60) e->runFrame();
    EXPECT_EQ(watch.buttonScale, GetParam().expected);
    EXPECT_EQ(e->scenes().activeName(), "Shop-ui");
    EXPECT_GE(watch.time - downAt, BackButton::kLeaveDelay - 1e-6f);
    EXPECT_LT(watch.time - downAt, BackButton::kLeaveDelay + e->time().deltaTime());
}

INSTANTIATE_TEST_SUITE_P(Back, BackButtonScale,
                         ::testing::Values(ScaleCase{{1, 1, 1}, {1.25f, 1, 1.25f}},
                                           ScaleCase{{2, 0.5f, -2}, {2.25f, 0.5f, -2.25f}},
                                           ScaleCase{{0.5f, 2, 3}, {0.75f, 2, 3.25f}}));

TEST(Back, EnlargementTreatsAZeroDepthAsPositive) {
    auto e = test::makeEngine();
    GameObject* flat = e->createObject("BackButton");
    flat->setLocalScale(Vec3(1, 1, 0));
    BackButton::makeButtonBigger(*flat);
    EXPECT_EQ(flat->localScale(), Vec3(1.25f, 1, 0.25f));
}

TEST(Back, KeyLeavesAtOnceWithoutFeedback) {
    auto e = test::makeEngine();
    test::loadFixture(*e, "front2_back");
    test::runFrames(*e, 2);
    e->input().push({InputEvent::Type::KeyDown, Vec2(0), Key::Escape});
    LoadWatch watch(*e);
    e->runFrame();
    EXPECT_EQ(watch.frame, e->frameCount());
    EXPECT_EQ(watch.buttonScale, Vec3(1));
    EXPECT_FALSE(watch.clickPlaying);
    EXPECT_EQ(e->scenes().activeName(), "Shop-ui");
}

struct ShopBack {
    const char* scene;
    const char* to;
};

class BackKey : public ::testing::TestWithParam<ShopBack> {};

// At once, in the frame of the key; the UI shop is entered from the 3D shop.
TEST_P(BackKey, TakesEveryShopScreenBack) {
    auto e = test::makeEngine();
    test::loadGameScene(*e, GetParam().scene);
    test::runFrames(*e, 2);
    e->input().push({InputEvent::Type::KeyDown, Vec2(0), Key::Escape});
    e->runFrame();
    EXPECT_EQ(e->scenes().activeName(), GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(Back, BackKey,
                         ::testing::Values(ShopBack{"Shop-vx", "Menu-vx"}, ShopBack{"Shop-ui", "Shop-vx"},
                                           ShopBack{"BuyCoinPack-vx", "Menu-vx"}));

TEST(Back, OtherObjectsEmptySpaceAndLiftsDoNothing) {
    auto e = test::makeEngine();
    test::loadFixture(*e, "front2_back");
    LoadWatch watch(*e);
    test::runFrames(*e, 2);
    test::touchDown(*e, 4, 0);  // the decoy
    test::runFrames(*e, 2);
    test::touchUp(*e);
    test::runFrames(*e, 2);
    test::touchDown(*e, 0, -4);  // nothing there
    test::runFrames(*e, 2);
    test::touchUp(*e);
    test::runFrames(*e, 20);
    EXPECT_EQ(watch.frame, -1);
    EXPECT_EQ(test::byName(*e, "BackButton")->localScale(), Vec3(1));
    EXPECT_EQ(e->scenes().activeName(), "front2_back");
}

struct BadBack {
    const char* fixture;
    const char* message;
};

class BackRefused : public ::testing::TestWithParam<BadBack> {};

TEST_P(BackRefused, WhenItsSceneLoads) {
    auto e = test::makeEngine();
    try {
        test::loadFixture(*e, GetParam().fixture);
        FAIL() << "the scene was loaded";
    } catch (const DataError& err) {
        const std::string msg = err.what();
        EXPECT_NE(msg.find("BackButton"), std::string::npos) << msg;
        EXPECT_NE(msg.find("\"backTo\""), std::string::npos) << msg;
        EXPECT_NE(msg.find(GetParam().message), std::string::npos) << msg;
    }
}

INSTANTIATE_TEST_SUITE_P(Back, BackRefused,
                         ::testing::Values(BadBack{"front2_back_unknown", "\"Menu-xv\" names no scene in the build"},
                                           BadBack{"front2_back_empty", "needs the name of the scene"}));

}  // namespace
}  // namespace sh
