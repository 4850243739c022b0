// The whole career road, headless, through the real scenes: main menu, mode
// selection, career map, level 1 played and won by a scripted player, and the
// map again with level 2 open and pulsing and the prize in both balances.
#include <cmath>

#include <gtest/gtest.h>

#include "customers/customer_controller.h"
#include "effects/heart_beat_animation_effect.h"
#include "front_end/career_level_setup.h"
#include "front_end/career_map_manager.h"
#include "front_end/settings_keys.h"
#include "kitchen/grill_controller.h"
#include "kitchen/ingredients_controller.h"
#include "kitchen/product_mover.h"
#include "platform/core/scene_manager.h"
#include "platform/physics/physics.h"
#include "platform/settings/settings_store.h"
#include "session/main_game_controller.h"
#include "side_orders/coffee_maker_controller.h"
#include "side_orders/side_request_mover.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

// A player that serves one seated customer at a time with real finger input.
class ScriptedCook {
public:
    explicit ScriptedCook(Engine& e) : e_(e) {}

    // Serves customers until the session ends or the frames run out.
    void playUntilTheEnd(int maxFrames) {
        const int64_t until = e_.frameCount() + maxFrames;
        while (!MainGameController::gameIsFinished && e_.frameCount() < until) {
            if (CustomerController* c = waitingCustomer()) serve(c->gameObject().ref());
            else e_.runFrame();
        }
    }

private:
    static constexpr const char* kDispensers[] = {"Dispenser-BottomBun", "Dispenser-Patty", "Dispenser-Cheese",
                                                  "Dispenser-Lettuce",   "Dispenser-Tomato", "Dispenser-Onion",
                                                  "Dispenser-Pickles",   "Dispenser-TopBun"};
    static constexpr const char* kSides[] = {"FriesDispenser", "SodaDispenser", "CoffeeDispenser"};

    CustomerController* waitingCustomer() {
        for (GameObject* o : e_.findAllWithTag("customer"))
            if (auto* c = o->get<CustomerController>(); c && c->isOnSeat && !c->isLeaving && !c->mainOrderIsFulfilled)
                return c;
        return nullptr;
    }
    GameObject* obj(const std::string& name) { return test::byName(e_, name); }
    void frames(int n) { test::runFrames(e_, n); }
    template <class Ready>
    void waitFor(Ready ready, int maxFrames) {
        for (int i = 0; i < maxFrames && !ready(); ++i) e_.runFrame();
    }
    // A finger from `from` to `to`, let go there; the frame after the lift sees the release.
    void carry(Vec3 from, Vec3 to) {
        test::touchDown(e_, from.x, from.y);
        frames(2);
        test::touchMove(e_, (from.x + to.x) / 2, (from.y + to.y) / 2);
        frames(1);
        test::touchMove(e_, to.x, to.y);
        frames(2);
        test::touchUp(e_);
        frames(2);
    }
    // The item of this kind lying closest to a point (the one on the grill or the machine).
    template <class Mover>
    ObjRef nearest(Vec3 at) {
        ObjRef found;
        float best = 1e9f;
        e_.world().forEach([&](GameObject& o) {
            if (o.destroyed() || !o.get<Mover>() || distance(o.position(), at) >= best) return;
            best = distance(o.position(), at);
            found = o.ref();
        });
        return found;
    }
    void fromDispenser(const char* name, Vec3 to) {
        GameObject* d = obj(name);
        ASSERT_NE(d, nullptr) << name;
        if (auto* ingredients = d->get<IngredientsController>())
            waitFor([&] { return ingredients->canCreate; }, 100);
        carry(d->position(), to);
    }
    void stack(int id, Vec3 plate) {
        if (id != 2) return fromDispenser(kDispensers[id - 1], plate);
        GameObject* grill = obj("Grill");
        fromDispenser(kDispensers[1], grill->position());
        ObjRef patty = nearest<ProductMover>(grill->position());
        waitFor([&] { return grill->get<GrillController>()->isWarm; }, 400);
        if (GameObject* p = patty.get()) carry(p->position(), plate);
    }
    void serve(ObjRef customer) {
        auto* c = customer->get<CustomerController>();
        const std::vector<int> order = c->productIngredientsIDs;
        const int side = c->customerSideReq;
        const Vec3 plate = obj("ServerPlate")->position();
        for (int id : order) stack(id, plate);
        if (!customer) return;
        carry(plate, customer->position());
        if (side < 0 || !customer) return;
        if (side < 2) return fromDispenser(kSides[side], customer->position());
        GameObject* machine = obj("CoffeeMaker");
        fromDispenser(kSides[2], machine->position());
        ObjRef coffee = nearest<SideRequestMover>(machine->position());
        frames(static_cast<int>(std::ceil((CoffeeMakerController::processTimer + 0.2f) / e_.time().deltaTime())));
        if (GameObject* cup = coffee.get(); cup && customer) carry(cup->position(), customer->position());
    }

    Engine& e_;
};

struct Flow {
    std::unique_ptr<Engine> e = test::makeEngine();
    GameObject* obj(const std::string& name) {
        GameObject* o = test::byName(*e, name);
        EXPECT_NE(o, nullptr) << name << " in " << e->scenes().activeName();
        return o;
    }
    void tap(const std::string& name) {
        if (GameObject* o = obj(name)) test::tapObject(*e, o);
    }
    void waitForScene(const std::string& name, int maxFrames) {
        for (int i = 0; i < maxFrames && e->scenes().activeName() != name; ++i) e->runFrame();
        ASSERT_EQ(e->scenes().activeName(), name);
    }
};

TEST(CareerFlow, FromTheMenuThroughLevelOneWonBackToTheMapWithLevelTwoOpen) {
    Flow f;
    test::loadGameScene(*f.e, "Menu-vx");
    f.e->runFrame();
    EXPECT_EQ(f.e->settings().getInt(keys::kCoin), 100);
    f.tap("Btn-Play");
    f.waitForScene("mode", 5);
    f.tap("Btn-Career");
    f.waitForScene("LevelSelection-vx", 5);
    EXPECT_TRUE(f.obj("Level1")->get<HeartBeatAnimationEffect>()->enabled());
    EXPECT_EQ(f.obj("Level2")->get<CareerLevelSetup>()->label.component()->text, "Locked");
    const int prize = f.obj("Level1")->get<CareerLevelSetup>()->levelPrize;
    const int goal = f.obj("Level1")->get<CareerLevelSetup>()->careerGoalBallance;

    f.tap("Level1");
    f.waitForScene("Game-vx", 20);
    EXPECT_EQ(MainGameController::gameMode, keys::kModeCareer);
    EXPECT_EQ(MainGameController::requiredBalance, goal);
    ScriptedCook(*f.e).playUntilTheEnd(150 * 50);
    ASSERT_TRUE(MainGameController::gameIsFinished);
    EXPECT_GE(MainGameController::totalMoneyMade, goal) << "won, not lost on time";
    EXPECT_EQ(f.e->settings().getInt(keys::kUserLevelAdvance), 1);
    EXPECT_EQ(f.e->settings().getInt(keys::kCoin), 100 + prize);
    EXPECT_EQ(f.e->settings().getInt(keys::kPlayerMoney), prize);

    f.tap("End-Next");
    f.waitForScene("LevelSelection-vx", 60);
    EXPECT_EQ(CareerMapManager::userLevelAdvance, 1);
    for (int id : {1, 2}) EXPECT_EQ(f.obj("Level" + std::to_string(id))->get<CareerLevelSetup>()->label.component()->text,
                                    std::to_string(id));
    EXPECT_FALSE(f.obj("Level1")->get<HeartBeatAnimationEffect>()->enabled());
    EXPECT_TRUE(f.obj("Level2")->get<HeartBeatAnimationEffect>()->enabled());
    EXPECT_TRUE(f.obj("Level2")->get<BoxCollider>()->enabled());
    EXPECT_EQ(f.obj("Level3")->get<CareerLevelSetup>()->label.component()->text, "Locked");
}

}  // namespace
}  // namespace sh
