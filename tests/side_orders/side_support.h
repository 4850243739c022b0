#pragma once
// Shared set-up for the side-order tests: a fixture scene holding the real
// side-order part of the game scene, the session's shared state reset, and
// finger gestures in world units.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "customers/customer_controller.h"
#include "kitchen/ingredients_controller.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "session/main_game_controller.h"
#include "side_orders/candy_controller.h"
#include "side_orders/coffee_maker_controller.h"
#include "side_orders/side_request_mover.h"
#include "side_orders/side_requests_controller.h"
#include "support/engine_fixture.h"

namespace sh::sidetest {

// A fixture scene. Those holding the kitchen's part get its dispensers, which clear the
// in-hand flag whenever the screen is not touched.
inline std::unique_ptr<Engine> openFixture(const std::string& name) {
    auto e = test::makeEngine();
    test::resetSharedFields();
    test::loadFixture(*e, name);
    return e;
}

inline void press(Engine& e, float x, float y) {
    test::touchDown(e, x, y);
    test::runFrames(e, 1);
}
inline void press(Engine& e, const Vec3& at) { press(e, at.x, at.y); }
inline void moveTo(Engine& e, float x, float y) {
    test::touchMove(e, x, y);
    test::runFrames(e, 1);
}
inline void moveTo(Engine& e, const Vec3& at) { moveTo(e, at.x, at.y); }
// The finger lifts: the touch ends in this frame and reads as released in the next.
inline void lift(Engine& e) {
    test::touchUp(e);
    test::runFrames(e, 1);
}
inline void liftAndRelease(Engine& e) {
    lift(e);
    test::runFrames(e, 1);
}

inline GameObject* obj(Engine& e, const std::string& name) { return test::byName(e, name); }
// The scene's customers in creation order (they name themselves when created).
inline std::vector<CustomerController*> customers(Engine& e) {
    std::vector<CustomerController*> out;
    for (GameObject* o : e.findAllWithTag("customer"))
        if (auto* c = o->get<CustomerController>()) out.push_back(c);
    return out;
}
inline CoffeeMakerController* coffeeMaker(Engine& e) {
    GameObject* o = e.findWithTag("coffeeMaker");
    return o ? o->get<CoffeeMakerController>() : nullptr;
}
inline Color colourOf(GameObject* o) {
    const Material* m = o->get<Renderer>()->currentMaterial();
    return m ? m->color : Color{};
}
inline std::string lookOf(GameObject* o) {
    const Renderer* r = o->get<Renderer>();
    return r && r->sharedMaterial ? r->sharedMaterial->name : std::string();
}
// How many captured log lines read exactly `line`.
inline int timesLogged(Engine& e, const std::string& line) { return test::linesLogged(e, line); }

}  // namespace sh::sidetest
