// "Tap to move" (stored "tapToMove") in the game scene: a tap on a dispenser
// or an item picks it up and it rides on the hand; a tap on a target puts it
// there with every rule of a release at that point; a tap on empty floor puts
// it back. Dragging still works, and the setting is off by default.
#include "front_end/main_menu_script.h"
#include "kitchen/kitchen_support.h"
#include "kitchen/tap_hand.h"
#include "platform/ads/local_ad_service.h"
#include "platform/ui/ui.h"
#include "session/pause_manager.h"

namespace sh::test {
namespace {

const Vec3 kFloor(3, -1, 0);

class TapToMove : public KitchenTest {
protected:
    void SetUp() override { open(true); }
    void open(bool tapToMove) {
        e = makeEngine();
        e->settings().setInt(keys::kGuideDone, 1);
        if (tapToMove) e->settings().setInt(keys::kTapToMove, 1);
        loadGameScene(*e, "Game-vx");
        runFrames(*e, 1);
    }
    // A finger that goes down and lifts at one point, and the frame that sees it lifted.
    void tap(Vec3 p) {
        touchDown(*e, p.x, p.y);
        e->runFrame();
        touchUp(*e);
        e->runFrame();
        e->runFrame();
    }
    // The tap that lets a carried item go: one frame more, in which it lands.
    void tapToPut(Vec3 p) {
        tap(p);
        e->runFrame();
    }
    GameObject* lastObject() {
        GameObject* last = nullptr;
        e->world().forEach([&](GameObject& o) { last = &o; });
        return last;
    }
    Renderer* hand() { return obj("TapHand")->get<Renderer>(); }

    // A tap on an object where it shows on the screen, by a finger or by a mouse that
    // hovers there first, and the frames that see it over.
    void tapOn(GameObject* o, bool byMouse) {
        const Vec2 at = screenOf(*e, o);
        if (byMouse) {
            e->input().push({InputEvent::Type::MouseMove, at});
            e->runFrame();
            e->input().push({InputEvent::Type::MouseDown, at});
            e->runFrame();
            e->input().push({InputEvent::Type::MouseUp, at});
        } else {
            e->input().push({InputEvent::Type::TouchDown, at});
            e->runFrame();
            e->input().push({InputEvent::Type::TouchUp, at});
        }
        runFrames(*e, 3);
    }
    void pressKey(Key k) {
        e->input().push({InputEvent::Type::KeyDown, Vec2(0), k});
        e->runFrame();
        e->input().push({InputEvent::Type::KeyUp, Vec2(0), k});
        e->runFrame();
    }
    // Every pause shows a full-screen ad first: the back key closes it once it offers its close.
    void closeThePausesAd() {
        runFrames(*e, 300);
        ASSERT_NE(LocalAdService::of(*e)->fullScreen(), LocalAdService::FullScreen::None);
        pressKey(Key::Escape);
        ASSERT_EQ(LocalAdService::of(*e)->fullScreen(), LocalAdService::FullScreen::None);
    }
    // The carried item is where the hand left it: in hand, on nothing, not wasted.
    void expectStillCarried(const ObjRef& item, const char* when) {
        EXPECT_TRUE(item) << when;
        EXPECT_TRUE(IngredientsController::itemIsInHand) << when;
        EXPECT_TRUE(TapHand::carrying()) << when;
        EXPECT_EQ(MainGameController::deliveryQueueItems, 0) << when;
        EXPECT_EQ(count("Puff"), 0) << when;
    }
};

TEST_F(TapToMove, OffByDefaultATapLetsTheItemGoAtOnce) {
    open(false);
    EXPECT_FALSE(TapHand::on());
    tap(obj("Dispenser-BottomBun")->position());
    EXPECT_FALSE(IngredientsController::itemIsInHand);
    EXPECT_EQ(count("Ingredient1"), 0) << "let go where it came out, over nothing";
    EXPECT_EQ(count("Puff"), 1);
    EXPECT_FALSE(hand()->enabled());
}

TEST_F(TapToMove, ATapPicksUpTheItemItRidesOnTheHandATapOnThePlatePutsItThere) {
    ASSERT_TRUE(TapHand::on());
    tap(obj("Dispenser-BottomBun")->position());
    GameObject* bun = lastObject();
    ASSERT_EQ(bun->name(), "Ingredient1");
    runFrames(*e, 30);
    EXPECT_TRUE(IngredientsController::itemIsInHand) << "held with no finger on the screen";
    EXPECT_TRUE(TapHand::carrying());
    EXPECT_TRUE(hand()->enabled()) << "the hand shows";
    EXPECT_LT(distance(obj("TapHand")->position(), bun->position()), 1.0f) << "on what it carries";
    tapToPut(plate()->position());
    EXPECT_EQ(MainGameController::deliveryQueueItems, 1);
    EXPECT_EQ(MainGameController::deliveryQueueItemsContent, std::vector<int>{1});
    EXPECT_EQ(bun->parent(), plate());
    EXPECT_FALSE(IngredientsController::itemIsInHand);
    e->runFrame();
    EXPECT_FALSE(hand()->enabled());
    EXPECT_EQ(count("Puff"), 0);
}

TEST_F(TapToMove, ATapOnEmptyFloorPutsTheItemBack) {
    const Vec3 dispenser = obj("Dispenser-TopBun")->position();
    tap(dispenser);
    const ObjRef bun = lastObject()->ref();
    tapToPut(kFloor);
    EXPECT_FALSE(IngredientsController::itemIsInHand);
    EXPECT_EQ(count("Puff"), 0) << "put back, not wasted";
    ASSERT_TRUE(bun) << "it goes back before it is gone";
    runFrames(*e, 20);
    EXPECT_FALSE(bun);
    EXPECT_EQ(MainGameController::deliveryQueueItems, 0);
    runFrames(*e, 50);  // past the dispenser's cooldown
    tap(dispenser);
    EXPECT_TRUE(IngredientsController::itemIsInHand) << "the dispenser gives again";
}

TEST_F(TapToMove, DraggingStillWorks) {
    takeFrom("Dispenser-BottomBun");
    moveTo(plate()->position());
    release();
    EXPECT_EQ(MainGameController::deliveryQueueItems, 1);
    EXPECT_FALSE(IngredientsController::itemIsInHand);
    EXPECT_FALSE(TapHand::carrying());
}

TEST_F(TapToMove, ARawPattyGoesOnTheGrillAndCookedBackToThePlateByTaps) {
    tap(obj("Dispenser-Patty")->position());
    tapToPut(grill()->position());
    ASSERT_TRUE(grillCtl()->isOn) << "cooking";
    runFrames(*e, 160);  // its 3 s
    ASSERT_TRUE(grillCtl()->isWarm) << "cooked";
    tap(ProductMover::grillSpot(*grill()));
    EXPECT_TRUE(TapHand::carrying());
    tapToPut(plate()->position());
    EXPECT_EQ(MainGameController::deliveryQueueItemsContent, std::vector<int>{2});
    EXPECT_TRUE(grillCtl()->isEmpty);
}

TEST_F(TapToMove, ThePlateTappedToTheBinIsEmptiedThereAtItsCost) {
    tap(obj("Dispenser-BottomBun")->position());
    tapToPut(plate()->position());
    runFrames(*e, 20);
    const int before = MainGameController::totalMoneyMade;
    tap(plate()->position());
    EXPECT_TRUE(TapHand::carrying()) << "the plate rides on the hand";
    tapToPut(bin()->position());
    EXPECT_EQ(MainGameController::deliveryQueueItems, 0);
    EXPECT_EQ(MainGameController::totalMoneyMade, before - MainGameController::globalTrashLoss);
    EXPECT_TRUE(near(plate()->position(), plate()->get<PlateController>()->initialPosition));
}

// The pause button while an item rides on the hand pauses and does nothing else: the item
// stays on the hand through the pause (nothing else changes while the game stands still,
// so it is as the player left it), no tap on the pause panel puts it anywhere, and after
// the resume the next tap in the diner puts it down. By a finger and by a mouse.
TEST_F(TapToMove, ThePauseButtonPausesAndTheCarriedItemRidesOnThroughThePause) {
    for (const bool byMouse : {false, true}) {
        SCOPED_TRACE(byMouse ? "mouse" : "finger");
        open(true);
        runFrames(*e, 20);
        tap(obj("Dispenser-BottomBun")->position());
        const ObjRef bun = lastObject()->ref();
        ASSERT_EQ(bun->name(), "Ingredient1");
        ASSERT_TRUE(TapHand::carrying());
        const Vec3 carriedAt = bun->position();

        tapOn(obj("PauseBtn"), byMouse);
        ASSERT_TRUE(PauseManager::isPaused) << "the button did what it does";
        expectStillCarried(bun, "after the pause tap");
        // A finger on the pause button leaves the item where it was; a mouse carried it there.
        const Vec3 heldAt = bun->position();
        if (!byMouse) EXPECT_TRUE(near(heldAt, carriedAt));
        closeThePausesAd();
        expectStillCarried(bun, "after the pause's ad");
        const float clock = e->time().time();
        const int gameTime = MainGameController::gameTime;
        // The pause panel covers the plate: a tap there reaches neither the plate nor the hand.
        tapOn(plate(), byMouse);
        runFrames(*e, 100);
        EXPECT_TRUE(PauseManager::isPaused);
        expectStillCarried(bun, "after a tap on the pause panel");
        EXPECT_EQ(e->time().time(), clock) << "the clock stands still while paused";
        EXPECT_EQ(MainGameController::gameTime, gameTime);

        tapOn(obj("Btn-Resume"), byMouse);
        ASSERT_FALSE(PauseManager::isPaused);
        expectStillCarried(bun, "after the resume");
        EXPECT_TRUE(near(bun->position(), heldAt)) << "it stood still through the pause";
        EXPECT_TRUE(hand()->enabled()) << "the hand shows on what it carries";
        runFrames(*e, 5);
        EXPECT_GT(e->time().time(), clock) << "the clock runs again";

        tapOn(plate(), byMouse);
        e->runFrame();
        EXPECT_EQ(MainGameController::deliveryQueueItemsContent, std::vector<int>{1}) << "put down by the next tap";
        EXPECT_EQ(bun->parent(), plate());
        EXPECT_FALSE(TapHand::carrying());
    }
}

// The P key pauses too; then no tap on the panel lets the item go, and the key resumes.
TEST_F(TapToMove, WhilePausedByTheKeyNoTapLetsTheCarriedItemGo) {
    runFrames(*e, 20);  // the pause's ad is loaded
    tap(obj("Dispenser-TopBun")->position());
    const ObjRef bun = lastObject()->ref();
    pressKey(Key::P);
    ASSERT_TRUE(PauseManager::isPaused);
    closeThePausesAd();
    for (const Vec3& at : {plate()->position(), kFloor, bin()->position()}) tap(at);
    runFrames(*e, 5);
    expectStillCarried(bun, "after taps on the pause panel");
    pressKey(Key::P);
    ASSERT_FALSE(PauseManager::isPaused);
    expectStillCarried(bun, "after the resume");
    tapToPut(plate()->position());
    EXPECT_EQ(MainGameController::deliveryQueueItemsContent, std::vector<int>{8});
}

TEST(TapToMoveSetting, TheSettingsPanelTurnsItOnAndOffAndTheStoreKeepsIt) {
    auto e = makeEngine();
    loadGameScene(*e, "Menu-vx");
    runFrames(*e, 2);
    auto* label = byName(*e, "SettingPanel")->findChild("Btn-TapToMove")->findChild("Label")->get<UiText>();
    EXPECT_EQ(label->text, "Tap to move: Off");
    EXPECT_FALSE(e->settings().has(keys::kTapToMove));
    byName(*e, "SettingPanel")->findChild("Btn-TapToMove")->get<UiButton>()->click();
    EXPECT_EQ(e->settings().getInt(keys::kTapToMove), 1);
    EXPECT_EQ(label->text, "Tap to move: On");
    loadGameScene(*e, "Game-vx");
    EXPECT_TRUE(TapHand::on());
    loadGameScene(*e, "Menu-vx");
    runFrames(*e, 2);
    label = byName(*e, "SettingPanel")->findChild("Btn-TapToMove")->findChild("Label")->get<UiText>();
    EXPECT_EQ(label->text, "Tap to move: On") << "shown as stored";
    byName(*e, "SettingPanel")->findChild("Btn-TapToMove")->get<UiButton>()->click();
    EXPECT_EQ(e->settings().getInt(keys::kTapToMove), 0);
    loadGameScene(*e, "Game-vx");
    EXPECT_FALSE(TapHand::on());
}

}  // namespace
}  // namespace sh::test
