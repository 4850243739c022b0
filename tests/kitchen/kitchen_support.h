#pragma once
// Helpers shared by the kitchen tests: a loaded kitchen fixture, finger
// gestures that take the one-frame delay of a lift into account, and lookups.
#include <string>

#include <gtest/gtest.h>

#include "front_end/settings_keys.h"
#include "kitchen/grill_controller.h"
#include "kitchen/ingredients_controller.h"
#include "kitchen/plate_controller.h"
#include "kitchen/product_mover.h"
#include "kitchen/trash_bin_controller.h"
#include "platform/audio/audio.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "session/main_game_controller.h"
#include "support/engine_fixture.h"

namespace sh::test {

class KitchenTest : public ::testing::Test {
protected:
    void SetUp() override { load("kitchen_basic"); }
    void load(const std::string& fixture) {
        // The kitchen fixtures carry no session controller to reset the shared state.
        resetSharedFields();
        e = makeEngine();
        loadFixture(*e, fixture);
        runFrames(*e, 1);
    }
    // The shipped game scene in place of a fixture (its controller resets the session).
    void loadGame(uint64_t seed = 1) {
        EngineOptions o;
        o.seed = seed;
        e = makeEngine(o);
        // Ordinary play: the first-order guide, which holds the session for its customer, was seen before.
        e->settings().setInt(keys::kGuideDone, 1);
        loadGameScene(*e, "Game-vx");
        runFrames(*e, 1);
    }

    GameObject* obj(const std::string& name) {
        GameObject* o = byName(*e, name);
        EXPECT_NE(o, nullptr) << "no object named " << name;
        return o;
    }
    GameObject* plate() { return obj("ServerPlate"); }
    GameObject* grill() { return obj("Grill"); }
    GameObject* bin() { return obj("TrashBin"); }
    GrillController* grillCtl() { return grill()->get<GrillController>(); }
    static Vec3 xy(const GameObject* o) { return o->position(); }

    // Finger down on a point (world x, y) for one frame.
    void press(Vec3 p) {
        touchDown(*e, p.x, p.y);
        e->runFrame();
    }
    void moveTo(Vec3 p, int frames = 1) {
        touchMove(*e, p.x, p.y);
        runFrames(*e, frames);
    }
    // Lifts the finger; the frame after lifting is the first that sees it released.
    void lift() {
        touchUp(*e);
        e->runFrame();
    }
    void release() {
        lift();
        e->runFrame();
    }
    // Takes one item out of a dispenser and leaves the finger on it; returns the new item.
    GameObject* takeFrom(const std::string& dispenser) {
        const size_t before = e->world().objectCount();
        press(obj(dispenser)->position());
        EXPECT_EQ(e->world().objectCount(), before + 1) << dispenser << " dispensed nothing";
        e->runFrame();  // the item's first frame: it starts following the finger
        GameObject* last = nullptr;
        e->world().forEach([&](GameObject& o) { last = &o; });
        return last;
    }
    // A ready ingredient carried from its dispenser onto the plate.
    void stack(const std::string& dispenser) {
        takeFrom(dispenser);
        moveTo(plate()->position());
        release();
        runFrames(*e, 50);  // past the dispenser's cooldown
    }
    // A raw patty dropped on the grill; returns it.
    GameObject* patty() {
        GameObject* item = takeFrom("Dispenser-Patty");
        moveTo(grill()->position());
        release();
        return item;
    }
    // The cooked patty picked up from the grill and carried to p (finger stays down).
    void pickFromGrill(Vec3 p) {
        press(ProductMover::grillSpot(*grill()));
        moveTo(p);
    }
    Color colorOf(GameObject* o) { return o->get<Renderer>()->material().color; }
    bool logHas(const std::string& line) { return logCount(line) > 0; }
    int logCount(const std::string& line) { return test::linesLogged(*e, line); }
    int count(const std::string& name) {
        int n = 0;
        e->world().forEach([&](GameObject& o) { n += o.name() == name && !o.destroyed(); });
        return n;
    }

    std::unique_ptr<Engine> e;
};

inline bool near(const Vec3& a, const Vec3& b, float tol = 1e-5f) { return distance(a, b) <= tol; }

inline const Color kGrey{0.5f, 0.5f, 0.5f, 1};
inline const Color kWhite{1, 1, 1, 1};

}  // namespace sh::test
