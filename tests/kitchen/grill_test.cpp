// The grill: cooking, keeping warm, burning, the light, and carrying the
// cooked patty to the plate.
#include "kitchen/kitchen_support.h"

namespace sh::test {
namespace {

// Each test starts from a freshly loaded kitchen_basic. The helpers advance the game frame by
// frame, and the timing checks assume 0.02 s of game time per frame at time scale 1.
class GrillTest : public KitchenTest {
protected:
    // Reads the material in use at this moment; an object whose Renderer has none gives an empty
    // name.
    std::string look(GameObject* o) {
        const Material* m = o->get<Renderer>()->currentMaterial();
        return m ? m->name : "";
    }
    std::string light() { return look(obj("GrillLight")); }
    // Runs frames until the condition holds (at most `limit`); the game time then.
    template <class Fn>
    float runUntil(Fn done, int limit = 2000) {
        // The condition is tested before each frame, so one that already holds costs no frame.
        // Running out of frames records a failure, but the test goes on.
        for (int i = 0; i < limit && !done(); ++i) e->runFrame();
        EXPECT_TRUE(done()) << "condition not reached in " << limit << " frames";
        return e->time().time();
    }
    // A patty dropped on the grill and cooked; returns it (the finger is up).
    GameObject* cookedPatty() {
        GameObject* p = patty();
        auto* m = p->get<ProductMover>();
        runUntil([&] { return m->isProcessed; });
        return p;
    }
    // The last "Time to OverBurn: " value logged.
    float lastCountdown() {
        const std::string& all = e->log().captured();
        const std::string key = "Time to OverBurn: ";
        const size_t at = all.rfind(key);
        EXPECT_NE(at, std::string::npos);
        // Without a logged line the result is 1, so a caller waiting for zero keeps waiting. stof
        // stops at the first character that is not part of the number, so later log text does no
        // harm.
        return at == std::string::npos ? 1.0f : std::stof(all.substr(at + key.size()));
    }
};

TEST_F(GrillTest, CooksInThreeSecondsWhetherOrNotSomethingIsHeld) {
    for (bool holding : {false, true}) {
        SCOPED_TRACE(holding ? "holding an item meanwhile" : "hands free");
        // Reloading gives each pass a new engine and resets the shared static fields, so nothing
        // held or cooked carries over.
        load("kitchen_basic");
        GameObject* item = patty();
        const float dropped = e->time().time();
        auto* m = item->get<ProductMover>();
        EXPECT_TRUE(m->isProcessing);
        EXPECT_TRUE(m->processFlag);
        EXPECT_TRUE(grillCtl()->isOn);
        EXPECT_FALSE(grillCtl()->isEmpty);
        EXPECT_TRUE(grill()->get<AudioSource>()->isPlaying());
        if (holding) takeFrom("Dispenser-Cheese");  // and never let go
        // 100 frames are 2 s, short of the 3 s needed, so the patty must still be raw with the
        // light off.
        runFrames(*e, 100);
        EXPECT_EQ(item->tag(), "rawIngredient");
        EXPECT_EQ(item->name(), "Ingredient2-RAW");
        EXPECT_EQ(light(), "light_off");
        const float cooked = runUntil([&] { return m->isProcessed; });
        // The tolerance is one 0.02 s frame plus a little for float rounding.
        EXPECT_NEAR(cooked - dropped, 3.0f, 0.021f);
        EXPECT_EQ(IngredientsController::itemIsInHand, holding);
        EXPECT_FALSE(m->isProcessing);
        EXPECT_FALSE(m->isOverburned);
        EXPECT_EQ(item->tag(), "ingredient");
        EXPECT_EQ(item->name(), "Ingredient2");
        EXPECT_EQ(look(item), "ing_patty_cooked");
        EXPECT_TRUE(grillCtl()->isWarm);
        e->runFrame();
        EXPECT_EQ(light(), "light_ready");
    }
}

TEST_F(GrillTest, PauseStopsCookingAndKeepingWarm) {
    GameObject* item = patty();
    auto* m = item->get<ProductMover>();
    runFrames(*e, 50);
    e->time().setTimeScale(0);
    // 500 frames would be 10 s at normal speed, well past the cooking time, so any progress during
    // the pause would show.
    runFrames(*e, 500);
    EXPECT_FALSE(m->isProcessed);
    e->time().setTimeScale(1);
    runUntil([&] { return m->isProcessed; });
    const float before = lastCountdown();
    e->time().setTimeScale(0);
    runFrames(*e, 500);
    // The exact comparison is intended: at time scale 0 the countdown must not move at all.
    EXPECT_EQ(lastCountdown(), before);
    EXPECT_FALSE(m->isOverburned);
}

TEST_F(GrillTest, BurnsAfterFiveSecondsOfUnheldKeepWarmTime) {
    GameObject* item = cookedPatty();
    auto* m = item->get<ProductMover>();
    const float cooked = e->time().time();
    const int logged = logCount("Time to OverBurn: 1");
    EXPECT_EQ(logged, 0);  // the first countdown frame already counts
    // One second in, the player holds some cheese for 1.5 s: those frames do not count.
    runFrames(*e, 50);
    int heldFrames = 0;
    takeFrom("Dispenser-Cheese");
    // takeFrom runs two frames, both with the cheese in hand, that the loop below cannot count.
    heldFrames += 2;
    for (int i = 0; i < 73; ++i) {
        e->runFrame();
        heldFrames += IngredientsController::itemIsInHand;
    }
    lift();
    // The frame run by lift still counts as held, because the release is seen one frame later. The
    // sum is 2 + 73 + 1 = 76.
    heldFrames += IngredientsController::itemIsInHand;
    const float burnt = runUntil([&] { return m->isOverburned; });
    EXPECT_EQ(heldFrames, 76);
    // Held frames postpone the burn one for one: 76 frames are 1.52 s, so it comes about 6.52 s
    // after cooking.
    EXPECT_NEAR(burnt - cooked, 5.0f + heldFrames * 0.02f, 0.021f);
    EXPECT_TRUE(m->isProcessed);
    EXPECT_EQ(item->tag(), "overburnedIngredient");
    EXPECT_EQ(look(item), "ing_patty_burnt");
    EXPECT_TRUE(grillCtl()->isOverburned);
    EXPECT_TRUE(grillCtl()->isOn);
    EXPECT_FALSE(grillCtl()->isWarm);
    EXPECT_FALSE(grillCtl()->isEmpty);
    EXPECT_EQ(item->get<ProductMover>()->target.get(), bin());
    e->runFrame();
    EXPECT_EQ(light(), "light_burnt");
    // One countdown line per frame of keeping warm, from the frame it was cooked to the last
    // before the burn.
    const int frames = static_cast<int>(std::lround((burnt - cooked) / 0.02f));
    // Held frames log a line too, although their countdown stands still, so the count covers the
    // whole span, about 326 lines for 6.52 s.
    const int lines = test::timesInLog(*e, "Time to OverBurn: ");
    EXPECT_EQ(lines, frames);
}

TEST_F(GrillTest, HoldingSomethingWhenTheCountdownEndsSavesThePatty) {
    GameObject* item = cookedPatty();
    auto* m = item->get<ProductMover>();
    // Stops right after the frame that logged the countdown as over, before the patty has burnt,
    // so the cheese can be taken just in time.
    runUntil([&] { return lastCountdown() <= 0; });
    takeFrom("Dispenser-Cheese");  // held in the frame the countdown is found over
    release();
    // Ten seconds with empty hands is twice the keep-warm time, enough to expose a burn that was
    // merely delayed.
    runFrames(*e, 500);
    EXPECT_FALSE(m->isOverburned);
    EXPECT_EQ(item->tag(), "ingredient");
    EXPECT_TRUE(grillCtl()->isWarm);
    // It can still be carried to the plate.
    pickFromGrill(plate()->position());
    release();
    EXPECT_EQ(item->parent(), plate());
    EXPECT_EQ(MainGameController::deliveryQueueItemsContent, std::vector<int>{2});
}

TEST_F(GrillTest, LandedPattyNeverBurns) {
    // The patty is taken first but joins the queue only when it lands, after the bun and cheese.
    GameObject* item = patty();
    // Each stack takes 55 frames, so both end about 2.2 s after the patty was dropped, while it is
    // still cooking.
    stack("Dispenser-BottomBun");
    stack("Dispenser-Cheese");
    auto* m = item->get<ProductMover>();
    runUntil([&] { return m->isProcessed; });
    pickFromGrill(plate()->position());
    EXPECT_TRUE(IngredientsController::itemIsInHand);
    release();
    ASSERT_EQ(item->parent(), plate());
    EXPECT_EQ(item->tag(), "deliveryQueueItem");
    EXPECT_FALSE(item->get<Collider>()->enabled());
    EXPECT_FALSE(item->get<ProductMover>()->enabled());
    EXPECT_EQ(MainGameController::deliveryQueueItemsContent, (std::vector<int>{1, 3, 2}));
    // Slots count from 0, so the third item to land lies in slot 2.
    EXPECT_TRUE(near(item->position(), ProductMover::plateSlot(*plate(), 2)));
    EXPECT_TRUE(grillCtl()->isEmpty);
    EXPECT_FALSE(grillCtl()->isWarm);
    EXPECT_FALSE(grillCtl()->isOn);
    // 12 s is more than double the 5 s after which a patty left on the grill burns.
    runFrames(*e, 600);
    EXPECT_FALSE(item->get<ProductMover>()->isOverburned);
    EXPECT_EQ(look(item), "ing_patty_cooked");
    EXPECT_FALSE(grillCtl()->isOverburned);
    EXPECT_EQ(light(), "light_off");
}

TEST_F(GrillTest, CookedPattyLandsAtExactlyTheRadiusAndGoesBackBeyondIt) {
    struct Case {
        float gap;
        bool lands;
    };
    for (const Case c : {Case{1.0f, true}, Case{1.01f, false}}) {
        SCOPED_TRACE(c.gap);
        load("kitchen_basic");
        GameObject* item = cookedPatty();
        pickFromGrill({5, -2.8f, 0});
        // The plate is placed relative to where the patty really is, so the gap is exact wherever
        // the drag left it. A gap of 1.0 still lands and 1.01 does not.
        plate()->setPosition(item->position() + Vec3(c.gap, 0, 0));
        release();
        if (c.lands) {
            EXPECT_EQ(item->parent(), plate());
            EXPECT_EQ(MainGameController::deliveryQueueItemsContent, std::vector<int>{2});
            // The message carries the landing time. No frame has run since the release was seen,
            // so the current time still matches it.
            EXPECT_EQ(logCount("Landed on Plate in: " + formatFloat(e->time().time())), 1);
            EXPECT_TRUE(grillCtl()->isEmpty);
        } else {
            EXPECT_EQ(item->parent(), grill());
            EXPECT_TRUE(near(item->position(), ProductMover::grillSpot(*grill())));
            EXPECT_TRUE(MainGameController::deliveryQueueItemsContent.empty());
            // The grill still holds a cooked item.
            EXPECT_TRUE(grillCtl()->isWarm);
            EXPECT_TRUE(grillCtl()->isOn);
            EXPECT_FALSE(grillCtl()->isEmpty);
            EXPECT_EQ(item->tag(), "ingredient");
        }
    }
}

TEST_F(GrillTest, CookedPattyDroppedAwayCanBePickedUpAgain) {
    GameObject* item = cookedPatty();
    plate()->setPosition({0.5f, -2.7f, 0});
    pickFromGrill({-8, 3, 0});
    release();
    // The rest of the test picks the patty up from the grill, so it has to be back there.
    ASSERT_EQ(item->parent(), grill());
    runFrames(*e, 2);
    EXPECT_EQ(colorOf(plate()), kWhite);
    pickFromGrill(plate()->position());
    // The patty's own step measures before its drag routine moves it: one frame later.
    e->runFrame();
    EXPECT_EQ(colorOf(plate()), kGrey);
    release();
    EXPECT_EQ(item->parent(), plate());
    EXPECT_EQ(colorOf(plate()), kWhite);
}

TEST_F(GrillTest, CookedOrBurntPattyCannotBeTakenWhilePlateFullOrHandsBusy) {
    GameObject* item = cookedPatty();
    takeFrom("Dispenser-Cheese");
    moveTo(ProductMover::grillSpot(*grill()), 3);  // slides over the patty while holding cheese
    EXPECT_EQ(item->parent(), grill());
    release();
    // The flag is set by hand, and only after the cheese is let go, so a full plate is now the one
    // thing that keeps the patty in place.
    MainGameController::deliveryQueueIsFull = true;
    press(ProductMover::grillSpot(*grill()));
    moveTo(plate()->position(), 2);
    release();
    EXPECT_EQ(item->parent(), grill());
    EXPECT_TRUE(near(item->position(), ProductMover::grillSpot(*grill())));
    EXPECT_TRUE(MainGameController::deliveryQueueItemsContent.empty());
}

TEST_F(GrillTest, BusyGrillDestroysANewRawItemAndResetsItsHighlight) {
    GameObject* first = patty();
    runFrames(*e, 50);
    // The second item is let go once over the busy grill and once away from it; both must destroy
    // it and leave the grill white.
    for (Vec3 dropAt : {grill()->position(), Vec3(3, 2, 0)}) {
        GameObject* second = takeFrom("Dispenser-Patty");
        // The reference turns false once the item is destroyed, whereas the raw pointer would
        // dangle.
        ObjRef ref = second->ref();
        moveTo(grill()->position());
        EXPECT_EQ(colorOf(grill()), kGrey);
        moveTo(dropAt);
        release();
        EXPECT_FALSE(ref);
        EXPECT_EQ(colorOf(grill()), kWhite);
        EXPECT_EQ(first->parent(), grill());
        EXPECT_FALSE(grillCtl()->isEmpty);
        // Waits out the dispenser's cooldown, without which the next takeFrom would get nothing.
        runFrames(*e, 50);
    }
    // By now over 3 s have passed since the first patty was dropped, so it may have been renamed
    // on cooking; adding both names counts it either way.
    EXPECT_EQ(count("Ingredient2-RAW") + count("Ingredient2"), 1);
}

}  // namespace
}  // namespace sh::test
