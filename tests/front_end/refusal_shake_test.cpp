// A tap the game refuses shakes what was tapped, with a sound, and then
// leaves it where it was: an item too dear in either shop, a locked level on
// the career map (which also says why).
#include <gtest/gtest.h>

#include "front_end/career_map_manager.h"
#include "front_end/settings_keys.h"
#include "front_end/shop_controller.h"
#include "platform/audio/audio.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

std::unique_ptr<Engine> open(const char* scene, int coin) {
    auto e = test::makeEngine();
    e->settings().setInt(keys::kCoin, coin);
    e->settings().setInt(keys::kUserLevelAdvance, 0);
    test::loadGameScene(*e, scene);
    test::runFrames(*e, 2);
    return e;
}

// Runs `frames` frames and gives the largest sideways distance `x()` took from `rest`.
template <class X>
float widestSwing(Engine& e, int frames, float rest, X x) {
    float widest = 0;
    for (int i = 0; i < frames; ++i) {
        e.runFrame();
        widest = std::max(widest, std::fabs(x() - rest));
    }
    return widest;
}

std::string playing(AudioSource* s) { return s && s->isPlaying() && s->clip ? s->clip->name : ""; }

TEST(RefusalShake, The3dShopShakesAnItemTooDearAndPutsItBack) {
    auto e = open("Shop-vx", 250);
    GameObject* item = test::byName(*e, "shopItem-2");  // 700
    const Vec3 rest = item->localPosition();
    test::tapObject(*e, item);
    EXPECT_EQ(playing(test::byName(*e, "Shop")->get<AudioSource>()), "bounce");
    const float swing = widestSwing(*e, 30, rest.x, [&] { return item->localPosition().x; });
    EXPECT_GT(swing, 0.05f);
    EXPECT_EQ(item->localPosition(), rest) << "back where it was";
    EXPECT_EQ(e->settings().getInt(keys::kCoin), 250);
}

TEST(RefusalShake, TheClassicShopShakesAButtonTooDear) {
    auto e = open("Shop-ui", 50);
    auto* seat = test::byName(*e, "Btn-Seat")->get<UiButton>();
    const Vec2 rest = seat->offset;
    test::tapObject(*e, &seat->gameObject());
    EXPECT_EQ(playing(test::byName(*e, "Refuse")->get<AudioSource>()), "bounce");
    // A second tap during the shake must not move its resting place.
    test::tapObject(*e, &seat->gameObject());
    const float swing = widestSwing(*e, 30, rest.x, [&] { return seat->offset.x; });
    EXPECT_GT(swing, 3.0f);
    EXPECT_EQ(seat->offset, rest);
    EXPECT_FALSE(e->settings().has(keys::kBuyItemSeat));
}

TEST(RefusalShake, ALockedLevelShakesWithASound) {
    auto e = open("LevelSelection-vx", 0);
    GameObject* level = test::byName(*e, "Level4");
    const Vec3 rest = level->localPosition();
    test::tapObject(*e, level);
    EXPECT_EQ(playing(test::byName(*e, "CareerMap")->get<AudioSource>()), "bounce");
    EXPECT_GT(widestSwing(*e, 30, rest.x, [&] { return level->localPosition().x; }), 0.05f);
    EXPECT_EQ(level->localPosition(), rest);
    EXPECT_FALSE(e->settings().has(keys::kCareerLevelId));
}

}  // namespace
}  // namespace sh
