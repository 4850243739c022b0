// The candy jar and candies: the stock and its label, the buy button, purchases,
// the cooldown, and the jar switching itself off where candy is not allowed.
#include "effects/text_mesh_controller.h"
#include "side_orders/candy_mover.h"
#include "side_orders/side_support.h"

namespace sh {
namespace {

using namespace sidetest;

// Drives the jar through touches pushed at world positions and reads the outcome from the static
// fields of CandyController, the label and icon, the object named DeliveryCandy and the captured
// log. The stock, the session's money and the in-hand flag are static, so they outlive an engine;
// set-up resets them before a scene loads, and a test that overrides one does so after that reset.
// Most checks depend on the exact frame, because the jar, its display and the carried candy update
// at different moments.
const Vec3 kJar(-8.6f, -2.4f, 0);

std::string stockLabel(Engine& e) { return obj(e, "CandyStock")->get<TextMesh>()->text; }
float iconAlpha(Engine& e) { return colourOf(obj(e, "CandyIcon")).a; }
GameObject* buyButton(Engine& e) { return obj(e, "BuyMoreCandy"); }

// Takes a candy, carries it to `to` and lets go; then waits out the cooldown.
void giveCandy(Engine& e, const Vec3& to) {
    // A failed ASSERT here leaves only this helper, not the calling test. One call takes 1 + 1 + 2
    // + 15 = 19 frames, or 0.38 s at 0.02 s a frame, so the next press falls well past the 0.25 s
    // cooldown.
    press(e, kJar);
    ASSERT_NE(obj(e, "DeliveryCandy"), nullptr);
    moveTo(e, to);
    liftAndRelease(e);
    test::runFrames(e, 15);
}

// timesLogged compares whole lines, so this must match the logged text to the last character.
std::string receivedCandy(CustomerController* c) { return c->gameObject().name() + " received a candy!"; }

TEST(Candy, FreshJarShowsFiveAndNoBuyButton) {
    auto e = openFixture("side_station");
    test::runFrames(*e, 1);
    EXPECT_EQ(CandyController::availableCandy, 5);
    EXPECT_EQ(stockLabel(*e), "x5");
    EXPECT_FLOAT_EQ(iconAlpha(*e), 1.0f);
    EXPECT_FALSE(buyButton(*e)->activeSelf());
    EXPECT_FALSE(CandyController::canDeliverCandy);
}

TEST(Candy, ACandyIsCarriedAndCostsNothingWhenDroppedOnNobody) {
    auto e = openFixture("side_customers");
    press(*e, kJar);
    // Used only while the candy is carried; once it is let go the object is looked up by name
    // again, since this pointer would then dangle.
    GameObject* candy = obj(*e, "DeliveryCandy");
    ASSERT_NE(candy, nullptr);
    EXPECT_EQ(candy->tag(), "deliveryCandy");
    EXPECT_NEAR(candy->position().x, kJar.x, 1e-5);
    EXPECT_NEAR(candy->position().y, kJar.y, 1e-5);
    EXPECT_NEAR(candy->position().z, -1.0f, 1e-5);
    // Compares the raw quaternion components, so the negated quaternion, which is the same
    // rotation, would not pass.
    EXPECT_LT(glm::length(candy->rotation() - eulerToQuat(Vec3(180, 180, 0))), 1e-5f);
    EXPECT_EQ(candy->localScale(), Vec3(1.3f, 1.3f, 0.001f));
    EXPECT_FALSE(candy->get<BoxCollider>()->enabled());
    EXPECT_TRUE(CandyController::canDeliverCandy);
    EXPECT_TRUE(IngredientsController::itemIsInHand);
    EXPECT_EQ(obj(*e, "CandyJar")->get<AudioSource>()->clip->name, "pick");

    moveTo(*e, 0, -2);
    // The tolerance is wider than at the jar because the finger's position went from world to
    // screen units and back.
    EXPECT_NEAR(candy->position().x, 0.0f, 1e-3);
    EXPECT_NEAR(candy->position().y, -2.0f, 1e-3);
    EXPECT_FLOAT_EQ(candy->position().z, -0.5f);
    liftAndRelease(*e);
    EXPECT_EQ(obj(*e, "DeliveryCandy"), nullptr);
    EXPECT_FALSE(CandyController::canDeliverCandy);
    // Taking a candy leaves the stock alone: it drops only when a customer receives one.
    EXPECT_EQ(CandyController::availableCandy, 5);
    EXPECT_EQ(stockLabel(*e), "x5");
}

TEST(Candy, EmptyStockFadesTheIconAndShowsTheBuyButtonAFrameLate) {
    auto e = openFixture("side_customers");
    const auto guests = customers(*e);
    ASSERT_EQ(guests.size(), 2u);
    const Vec3 first = guests[0]->gameObject().position();
    const Vec3 second = guests[1]->gameObject().position();
    // Leaves 5 - 4 = 1 candy in the jar. The first guest's own position is used as the drop point,
    // and the later log count shows that all four went to that guest.
    for (int i = 0; i < 4; ++i) giveCandy(*e, first);
    EXPECT_EQ(timesLogged(*e, receivedCandy(guests[0])), 4);
    EXPECT_EQ(stockLabel(*e), "x1");
    // Halfway between the two, both are close: the one found last gets it, and only it.
    press(*e, kJar);
    moveTo(*e, (first + second) * 0.5f);
    EXPECT_TRUE(guests[0]->isCloseEnoughToCandy);
    EXPECT_TRUE(guests[1]->isCloseEnoughToCandy);
    lift(*e);
    test::runFrames(*e, 1);  // released: received, the stock reaches 0 in this frame
    EXPECT_EQ(timesLogged(*e, receivedCandy(guests[1])), 1);
    EXPECT_EQ(timesLogged(*e, receivedCandy(guests[0])), 4);
    EXPECT_EQ(CandyController::availableCandy, 0);
    EXPECT_EQ(stockLabel(*e), "x1");  // the jar ran before the candy this frame
    EXPECT_FALSE(buyButton(*e)->activeSelf());
    // The display trails the stock: label and icon catch up in this frame, while the button needs
    // one more.
    test::runFrames(*e, 1);
    EXPECT_EQ(stockLabel(*e), "x0");
    EXPECT_FLOAT_EQ(iconAlpha(*e), 0.5f);
    EXPECT_FALSE(buyButton(*e)->activeSelf());
    test::runFrames(*e, 1);
    EXPECT_TRUE(buyButton(*e)->activeSelf());

    // An empty jar hands out nothing.
    test::runFrames(*e, 15);
    // The wait before this press rules out the cooldown, so the refusal can only come from the
    // stock of 0.
    press(*e, kJar);
    EXPECT_EQ(obj(*e, "DeliveryCandy"), nullptr);
}

TEST(Candy, PurchaseNeedsOneHundredOfTheSessionsMoney) {
    struct Case {
        int money;
        bool bought;
    };
    // 100 is the lowest sum that buys, 99 falls just short, and 250 shows that a richer session
    // still pays only 100 and keeps 150.
    for (const Case c : {Case{100, true}, Case{99, false}, Case{250, true}}) {
        SCOPED_TRACE(c.money);
        auto e = openFixture("side_station");
        CandyController::availableCandy = 0;
        // The first frame brings label and icon to the empty state, the second shows the button,
        // which must be active before it can be tapped.
        test::runFrames(*e, 2);
        ASSERT_TRUE(buyButton(*e)->activeSelf());
        MainGameController::totalMoneyMade = c.money;
        // Looked at in the frame of the tap, before the floating text starts to rise.
        press(*e, buyButton(*e)->position());
        GameObject* text = obj(*e, "MoneyText");
        if (c.bought) {
            EXPECT_EQ(MainGameController::totalMoneyMade, c.money - 100);
            EXPECT_EQ(CandyController::availableCandy, 5);
            EXPECT_EQ(timesLogged(*e, "Bought 5 candy!"), 1);
            EXPECT_EQ(obj(*e, "CandyJar")->get<AudioSource>()->clip->name, "checkout");
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->get<TextMeshController>()->myText, "-$100");
            const Vec3 at = obj(*e, "CandyJar")->position() + Vec3(3, 0, 0);
            EXPECT_NEAR(text->position().x, at.x, 1e-5);
            EXPECT_NEAR(text->position().y, at.y, 1e-5);
            // Stock and money changed in the frame of the tap; the label, icon and button are
            // checked a frame later, once they have followed.
            lift(*e);
            EXPECT_EQ(stockLabel(*e), "x5");
            EXPECT_FALSE(buyButton(*e)->activeSelf());
            EXPECT_FLOAT_EQ(iconAlpha(*e), 1.0f);
        } else {
            EXPECT_EQ(MainGameController::totalMoneyMade, c.money);
            EXPECT_EQ(CandyController::availableCandy, 0);
            EXPECT_EQ(timesLogged(*e, "Bought 5 candy!"), 0);
            EXPECT_EQ(text, nullptr);
            EXPECT_FALSE(obj(*e, "CandyJar")->get<AudioSource>()->isPlaying());
            lift(*e);
            EXPECT_TRUE(buyButton(*e)->activeSelf());
        }
    }
}

TEST(Candy, ThePriceSetsTheCostButNotTheBound) {
    auto e = openFixture("side_station");
    // Five candies at 30 cost 150, yet 100 is still enough to buy, so the money ends at 100 - 150
    // = -50.
    obj(*e, "CandyJar")->get<CandyController>()->candyPrice = 30;
    CandyController::availableCandy = 0;
    test::runFrames(*e, 2);
    MainGameController::totalMoneyMade = 100;
    test::tapObject(*e, buyButton(*e));
    EXPECT_EQ(MainGameController::totalMoneyMade, -50);
    EXPECT_EQ(obj(*e, "MoneyText")->get<TextMeshController>()->myText, "-$150");
}

TEST(Candy, NoNewCandyWithinAQuarterSecond) {
    auto e = openFixture("side_station");
    press(*e, kJar);  // frame 1: taken at game time 0.02, ready again from 0.27
    liftAndRelease(*e);
    // The first candy must be gone, or the lookups below would find it instead of a new one.
    ASSERT_EQ(obj(*e, "DeliveryCandy"), nullptr);
    // Chosen so that the next press falls at 13 x 0.02 = 0.26 s, the last frame before the jar is
    // ready at 0.27.
    test::runFrames(*e, 9);  // frames 4-12
    press(*e, kJar);         // frame 13, 0.26
    EXPECT_EQ(obj(*e, "DeliveryCandy"), nullptr);
    lift(*e);  // 14: the cooldown ends in this frame's routines
    test::runFrames(*e, 1);
    // At 0.32 s, with the finger released in the frame before, so this counts as a new touch.
    press(*e, kJar);  // 16
    EXPECT_NE(obj(*e, "DeliveryCandy"), nullptr);
}

TEST(Candy, NothingWhileSomethingIsHeldOrAfterTheSession) {
    struct Case {
        const char* what;
        bool inHand;
        bool finished;
    };
    for (const Case c : {Case{"item in hand", true, false}, Case{"session finished", false, true}}) {
        SCOPED_TRACE(c.what);
        auto e = openFixture("side_station");
        // Set right before the touch with no frame between: the kitchen's dispensers in this scene
        // clear the flag in a frame without a touch.
        IngredientsController::itemIsInHand = c.inHand;
        MainGameController::gameIsFinished = c.finished;
        test::touchDown(*e, kJar.x, kJar.y);
        e->runFrame();
        EXPECT_EQ(obj(*e, "DeliveryCandy"), nullptr);
        EXPECT_FALSE(CandyController::canDeliverCandy);
        // Static, so it would otherwise stay true after this engine is gone.
        MainGameController::gameIsFinished = false;
    }
}

TEST(Candy, JarIsOffFromTheFirstFrameWhereCandyIsNotAllowed) {
    // Set up by hand because openFixture resets the shared fields and loads the scene in one go,
    // leaving no room to change the rule in between.
    auto e = test::makeEngine();
    test::resetSharedFields();
    // Must come before the load: the jar is already expected to be off when loading returns,
    // before a frame has run.
    MainGameController::canUseCandy = false;
    CandyController::canDeliverCandy = true;  // left over from an earlier scene
    test::loadFixture(*e, "side_station");
    GameObject* jar = obj(*e, "CandyJar");
    EXPECT_FALSE(jar->activeSelf());
    // Checked through the hierarchy, so an inactive parent is enough to hide icon and label.
    EXPECT_FALSE(obj(*e, "CandyIcon")->activeInHierarchy());
    EXPECT_FALSE(obj(*e, "CandyStock")->activeInHierarchy());
    EXPECT_FALSE(CandyController::canDeliverCandy);
    test::runFrames(*e, 1);
    // A touch where the jar stands must neither hand out a candy nor switch the jar back on.
    press(*e, kJar);
    EXPECT_EQ(obj(*e, "DeliveryCandy"), nullptr);
    EXPECT_FALSE(CandyController::canDeliverCandy);
    EXPECT_FALSE(jar->activeSelf());
}

}  // namespace
}  // namespace sh
