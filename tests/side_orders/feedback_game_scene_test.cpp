// Feedback in the game scene: the coffee maker shows its progress while it
// works and that the coffee is ready; a refused order says so over the customer.
#include "effects/text_mesh_controller.h"
#include "platform/render/render.h"
#include "side_orders/side_support.h"

namespace sh {
namespace {

using namespace sidetest;

TEST(CoffeeMakerFeedback, ABarFillsWhileItWorksThenItSaysReady) {
    auto e = test::makeEngine({.seed = 1});
    test::resetSharedFields();
    test::loadGameScene(*e, "Game-vx");
    test::runFrames(*e, 5);
    CoffeeMakerController* maker = coffeeMaker(*e);
    GameObject* bar = maker->progressBar.get();
    GameObject* fill = maker->progressFill.get();
    TextMesh* ready = maker->statusLabel.component();
    ASSERT_TRUE(bar && fill && ready);
    EXPECT_FALSE(bar->activeInHierarchy()) << "idle: no bar";
    EXPECT_EQ(ready->text, "");

    press(*e, 7.4f, -4.6f);  // the coffee dispenser
    ObjRef cup = e->findWithTag("rawSideRequest");
    moveTo(*e, maker->gameObject().position());
    liftAndRelease(*e);
    ASSERT_TRUE(cup);
    ASSERT_TRUE(maker->isOn);
    // With the release frame this makes 101 frames, or 2.02 s, so the fill should be 2.02 / 5 =
    // 0.404.
    test::runFrames(*e, 100);  // 2 s of its 5 s
    EXPECT_TRUE(bar->activeInHierarchy());
    EXPECT_NEAR(fill->localScale().x, 0.4f, 0.05f);
    // The fill scales about its centre, so it must shift to keep its left end fixed: (0.4 - 1) / 2
    // = -0.3 for a bar of width 1.
    EXPECT_NEAR(fill->localPosition().x, -0.3f, 0.03f) << "grows from the left end";
    EXPECT_EQ(ready->text, "");
    // Now 161 frames, or 3.22 s, which is a fill of about 0.64.
    test::runFrames(*e, 60);
    EXPECT_GT(fill->localScale().x, 0.6f);
    // This brings the count to 261 frames, past the 250 the work needs, so the bar must be hidden
    // and the label set.
    test::runFrames(*e, 100);
    ASSERT_FALSE(maker->isOn);
    EXPECT_FALSE(bar->activeInHierarchy());
    EXPECT_EQ(ready->text, "Ready!");
}

TEST(RefusedOrderFeedback, AWrongOrderSaysSoOverTheCustomer) {
    auto e = test::makeEngine({.seed = 1});
    test::resetSharedFields();
    test::loadGameScene(*e, "Game-vx");
    // 500 frames are 10 s, time for customers to arrive and sit down. The loop below keeps the
    // last one seated.
    test::runFrames(*e, 500);
    CustomerController* guest = nullptr;
    for (CustomerController* c : customers(*e))
        if (c->isOnSeat && !c->isLeaving) guest = c;
    ASSERT_NE(guest, nullptr);
    // The test relies on {8} not being what this guest ordered with seed 1.
    guest->receiveOrder({8});
    e->runFrame();
    int said = 0;
    // Walks the whole world and counts matches, so a message shown twice fails as well as a
    // missing one.
    e->world().forEach([&](GameObject& o) {
        if (auto* t = o.get<TextMeshController>(); t && t->myText == "Wrong order") {
            ++said;
            EXPECT_NEAR(o.position().x, guest->gameObject().position().x, 0.01f);
        }
    });
    EXPECT_EQ(said, 1);
    EXPECT_EQ(guest->moodIndex, 3);
}

}  // namespace
}  // namespace sh
