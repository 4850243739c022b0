// The kitchen of the shipped game scene, by finger: a patty put back on the
// grill and grabbed again at once, and the drop highlights as the player sees
// them.
#include "customers/customer_controller.h"
#include "effects/text_mesh_controller.h"
#include "kitchen/kitchen_support.h"

namespace sh::test {
namespace {

class KitchenInTheGame : public KitchenTest {
protected:
    void SetUp() override { loadGame(); }
    template <class Fn>
    void runUntil(Fn done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) e->runFrame();
        ASSERT_TRUE(done()) << "condition not reached in " << limit << " frames";
    }
    // Carries whatever the finger picks at `from` to `to` and lets go; the finger is up after.
    void carry(Vec3 from, Vec3 to) {
        press(from);
        e->runFrame();
        moveTo(to, 2);
        release();
    }
    // A patty dropped on the grill and left there until it is cooked (or burnt).
    GameObject* pattyOnTheGrill(bool burnt) {
        carry(obj("Dispenser-Patty")->position(), grill()->position());
        GameObject* p = byName(*e, "Ingredient2-RAW");
        EXPECT_NE(p, nullptr);
        if (!p) return nullptr;
        auto* m = p->get<ProductMover>();
        runUntil([&] { return burnt ? m->isOverburned : m->isProcessed; }, 700);
        return p;
    }
    int textsReading(const std::string& text) {
        int n = 0;
        e->world().forEach([&](GameObject& o) {
            if (auto* t = o.get<TextMeshController>(); t && !o.destroyed()) n += t->myText == text;
        });
        return n;
    }
    int pattiesOnThePlate() {
        int n = 0;
        for (const ObjRef& c : plate()->children()) n += c && c->name() == "Ingredient2";
        return n;
    }
    Color pictureColor(const std::string& path) {
        GameObject* o = e->world().findByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->get<Renderer>()->material().color : Color{};
    }
};

// A cooked or burnt patty let go away from its target goes back to the grill, and
// its drag is over: a drag that starts in the very next frame, on the patty itself
// or on a dispenser, carries only what it picked.
TEST_F(KitchenInTheGame, PattyPutBackOnTheGrillIsNotCarriedByTheNextDrag) {
    struct Case {
        const char* what;
        bool burnt;
        bool sameItem;  // the next drag takes the patty again; else a top bun
    };
    const Case cases[] = {{"cooked patty taken again", false, true},
                          {"cooked patty, then a bun", false, false},
                          {"burnt patty taken again", true, true},
                          {"burnt patty, then a bun", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadGame();
        carry(obj("Dispenser-BottomBun")->position(), plate()->position());
        ASSERT_EQ(MainGameController::deliveryQueueItemsContent, std::vector<int>{1});
        GameObject* item = pattyOnTheGrill(c.burnt);
        ASSERT_NE(item, nullptr);
        const Vec3 spot = ProductMover::grillSpot(*grill());
        const Vec3 away(-2, -0.5f, 0);  // far from the plate and from the bin
        carry(spot, away);
        ASSERT_EQ(item->parent(), grill());
        ASSERT_TRUE(near(item->position(), spot));
        const int moneyBefore = MainGameController::totalMoneyMade;

        // The release was seen in the frame just run; the next drag begins in the next one.
        if (c.sameItem) {
            carry(spot, c.burnt ? bin()->position() : plate()->position());
            if (c.burnt) {
                EXPECT_EQ(MainGameController::totalMoneyMade, moneyBefore - 15);
                EXPECT_EQ(textsReading("- $15"), 1);
                EXPECT_TRUE(grillCtl()->isEmpty);
            } else {
                EXPECT_EQ(MainGameController::deliveryQueueItemsContent, (std::vector<int>{1, 2}));
                EXPECT_EQ(MainGameController::deliveryQueueItems, 2);
                EXPECT_EQ(pattiesOnThePlate(), 1);
            }
            continue;
        }
        carry(obj("Dispenser-TopBun")->position(), Vec3(3, 0.5f, 0));
        EXPECT_EQ(item->parent(), grill());
        EXPECT_TRUE(near(item->position(), spot)) << item->position().x << ", " << item->position().y;
        EXPECT_EQ(MainGameController::deliveryQueueItemsContent, std::vector<int>{1});
        EXPECT_EQ(MainGameController::totalMoneyMade, moneyBefore);
        // It still lies where a finger finds it, and goes where it belongs.
        carry(spot, c.burnt ? bin()->position() : plate()->position());
        if (c.burnt)
            EXPECT_EQ(MainGameController::totalMoneyMade, moneyBefore - 15);
        else
            EXPECT_EQ(MainGameController::deliveryQueueItemsContent, (std::vector<int>{1, 2}));
    }
}

// The grill's picture is a child of the grill object: that picture is what greys.
// The plate and the seated customer show theirs on their own objects.
TEST_F(KitchenInTheGame, DropTargetsHighlightThePictureThePlayerSees) {
    const std::string grillArt = "Grill/Art";
    EXPECT_EQ(pictureColor(grillArt), kWhite);
    press(obj("Dispenser-Patty")->position());
    e->runFrame();
    moveTo(grill()->position(), 2);
    EXPECT_EQ(pictureColor(grillArt), kGrey);
    moveTo(grill()->position() + Vec3(0, 1.2f, 0), 2);
    EXPECT_EQ(pictureColor(grillArt), kWhite);
    moveTo(grill()->position(), 2);
    EXPECT_EQ(pictureColor(grillArt), kGrey);
    release();
    EXPECT_EQ(pictureColor(grillArt), kWhite);  // every drop leaves it white

    press(obj("Dispenser-BottomBun")->position());
    e->runFrame();
    moveTo(plate()->position() + Vec3(0, 1.2f, 0), 2);
    EXPECT_EQ(colorOf(plate()), kWhite);
    moveTo(plate()->position(), 2);
    EXPECT_EQ(colorOf(plate()), kGrey);
    release();
    EXPECT_EQ(colorOf(plate()), kWhite);

    GameObject* customer = nullptr;
    runUntil(
        [&] {
            customer = e->findWithTag("customer");
            return customer && customer->get<CustomerController>()->isOnSeat;
        },
        600);
    const Vec3 seat = customer->position();
    press(plate()->position());
    moveTo(seat, 2);
    EXPECT_EQ(colorOf(customer), kGrey);
    moveTo(seat + Vec3(0, -2.5f, 0), 2);
    EXPECT_EQ(colorOf(customer), kWhite);
    release();
}

}  // namespace
}  // namespace sh::test
