// Quick drags through the shipped game scene and the engine's input queue, as a
// phone's browser delivers them: the finger's first move arrives in the frame it
// touches down, its last move in the frame it lifts, and the next touch comes
// right after a lift. Every drag that starts on a dispenser or a pickable item
// picks it, and every release over a target lands.
#include <functional>

#include "front_end/settings_keys.h"
#include "kitchen/kitchen_support.h"
#include "platform/input/input_script.h"
#include "side_orders/coffee_maker_controller.h"

namespace sh::test {
namespace {

using Ids = std::vector<int>;

class QuickDrags : public KitchenTest {
public:
    void SetUp() override { loadGame(11); }
    using KitchenTest::obj;  // the table of cases below reads objects from outside

    Vec2 px(const Vec3& world) { return Vec2(Camera::main(*e)->worldToScreenPoint(Vec3(world.x, world.y, 0))); }
    Vec2 px(const std::string& name) { return px(obj(name)->position()); }
    Vec2 grillSpot() { return px(ProductMover::grillSpot(*obj("Grill"))); }
    void push(InputEvent::Type t, Vec2 p) { e->input().push({t, p}); }

    // A quick drag: the finger goes down on `from` and, in that same frame, is already
    // 60 px further towards `to`; it slides on for `frames` frames and its last move
    // comes in the frame it lifts. Then the finger rests off the screen for `rest` frames.
    void quickDrag(Vec2 from, Vec2 to, int frames = 8, int rest = 3, bool mouse = false) {
        using T = InputEvent::Type;
        const Vec2 dir = glm::normalize(to - from);
        push(mouse ? T::MouseDown : T::TouchDown, from);
        push(mouse ? T::MouseMove : T::TouchMove, from + dir * 60.0f);
        e->runFrame();
        for (int i = 1; i < frames; ++i) {
            push(mouse ? T::MouseMove : T::TouchMove, from + (to - from) * (static_cast<float>(i) / frames));
            e->runFrame();
        }
        push(mouse ? T::MouseMove : T::TouchMove, to);
        push(mouse ? T::MouseUp : T::TouchUp, mouse ? to : Vec2(-1));
        runFrames(*e, rest);
    }
    // An unhurried drag: each step of the finger in a frame of its own, then `rest` frames
    // from the frame of the lift on.
    void slowDrag(const std::string& from, const std::string& to, int rest) {
        const Vec3 a = obj(from)->position(), b = obj(to)->position();
        touchDown(*e, a.x, a.y);
        runFrames(*e, 2);
        touchMove(*e, b.x, b.y);
        runFrames(*e, 2);
        touchUp(*e);
        runFrames(*e, rest);
    }
    // A patty laid on the grill and left to cook.
    void cookPatty() {
        slowDrag("Dispenser-Patty", "Grill", 160);
        ASSERT_TRUE(obj("Grill")->get<GrillController>()->isWarm) << "the patty did not cook";
    }
    void stackBun() {
        slowDrag("Dispenser-BottomBun", "ServerPlate", 60);
        ASSERT_EQ(MainGameController::deliveryQueueItemsContent, Ids{1});
    }
};

// The fault as it was first seen: a script whose down and first move share a frame.
TEST_F(QuickDrags, AScriptedDownAndMoveInOneFramePutsTheBunOnThePlate) {
    e = makeEngine({.seed = 11});
    e->settings().setInt(keys::kGuideDone, 1);
    InputScript script =
        InputScript::parse("150 down -6.5 -4.6\n150 move -3 -3.6\n152 move 0.5 -2.7\n154 up\n", "quick.txt");
    e->addInputFeedHook([&] { script.feed(*e, e->frameCount()); });
    loadGameScene(*e, "Game-vx");
    runFrames(*e, 160);
    EXPECT_EQ(MainGameController::deliveryQueueItemsContent, Ids{1});
}

TEST_F(QuickDrags, EveryStationPicksADragWhoseFirstMoveSharesTheFrameOfTheTouch) {
    struct Case {
        const char* what;
        std::function<void(QuickDrags&)> setUp;
        const char* from;  // an object's name, or "grill spot"
        const char* to;
        std::function<bool(QuickDrags&)> landed;
    };
    auto nothing = [](QuickDrags&) {};
    const Case cases[] = {
        {"a bottom bun to the plate", nothing, "Dispenser-BottomBun", "ServerPlate",
         [](QuickDrags&) { return MainGameController::deliveryQueueItemsContent == Ids{1}; }},
        {"a raw patty to the grill", nothing, "Dispenser-Patty", "Grill",
         [](QuickDrags& t) { return t.obj("Grill")->get<GrillController>()->isOn; }},
        {"the cooked patty from the grill to the plate", [](QuickDrags& t) { t.cookPatty(); }, "grill spot",
         "ServerPlate", [](QuickDrags&) { return MainGameController::deliveryQueueItemsContent == Ids{2}; }},
        {"a coffee cup into the coffee maker", nothing, "CoffeeDispenser", "CoffeeMaker",
         [](QuickDrags& t) { return !t.obj("CoffeeMaker")->get<CoffeeMakerController>()->isEmpty; }},
        {"the plate into the bin", [](QuickDrags& t) { t.stackBun(); }, "ServerPlate", "TrashBin",
         [](QuickDrags&) {
             return MainGameController::deliveryQueueItems == 0 && MainGameController::totalMoneyMade == -15;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.setUp(*this);
        if (HasFatalFailure()) return;
        const Vec2 from = std::string(c.from) == "grill spot" ? grillSpot() : px(c.from);
        quickDrag(from, px(c.to));
        EXPECT_TRUE(c.landed(*this));
    }
}

TEST_F(QuickDrags, FourDragsFromFourDispensersAThirdOfASecondApartAllLand) {
    // Ten frames of drag and five of rest: one drag every 0.3 s.
    for (const char* d : {"Dispenser-BottomBun", "Dispenser-Cheese", "Dispenser-Lettuce", "Dispenser-TopBun"})
        quickDrag(px(d), px("ServerPlate"), 10, 5);
    runFrames(*e, 2);
    EXPECT_EQ(MainGameController::deliveryQueueItemsContent, (Ids{1, 3, 4, 8}));
}

TEST_F(QuickDrags, ALiftOverThePlateLandsWhereTheFingerLifted) {
    // The finger jumps the last 2 units onto the plate in the frame it lifts.
    const Vec3 plate = obj("ServerPlate")->position();
    touchDown(*e, -6.5f, -4.6f);
    runFrames(*e, 2);
    touchMove(*e, plate.x - 2, plate.y);
    runFrames(*e, 2);
    touchMove(*e, plate.x, plate.y);
    touchUp(*e);
    runFrames(*e, 3);
    EXPECT_EQ(MainGameController::deliveryQueueItemsContent, Ids{1});
}

TEST_F(QuickDrags, TheCookedPattyIsPickedInTheFrameRightAfterAnotherItemIsLetGo) {
    cookPatty();
    if (HasFatalFailure()) return;
    // The finger lifts off the bun over the plate and, the very next frame, is down on the grill.
    slowDrag("Dispenser-BottomBun", "ServerPlate", 1);
    quickDrag(grillSpot(), px("ServerPlate"));
    EXPECT_EQ(MainGameController::deliveryQueueItemsContent, (Ids{1, 2}));
    EXPECT_EQ(obj("Ingredient2")->tag(), "deliveryQueueItem");
    EXPECT_FALSE(IngredientsController::itemIsInHand);
}

TEST_F(QuickDrags, TheDesktopMousePicksTheCookedPattyWhateverItDidInTheFrameOfThePress) {
    cookPatty();
    if (HasFatalFailure()) return;
    quickDrag(grillSpot(), px("ServerPlate"), 8, 3, true);
    EXPECT_EQ(MainGameController::deliveryQueueItemsContent, Ids{2});
}

}  // namespace
}  // namespace sh::test
