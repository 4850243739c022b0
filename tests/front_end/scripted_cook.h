#pragma once
// A player for whole sessions of the game scene: it serves the seated
// customers with real finger input (ingredients from the dispensers, patties
// through the grill, the plate to the customer, fries, soda and coffee), the
// most impatient customer first. It puts a patty on the grill and a cup in the
// coffee maker before it stacks the rest, so the cooking runs while it works.
#include <cstdint>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace sh {
class CustomerController;
}

namespace sh::test {

class ScriptedCook {
public:
    explicit ScriptedCook(Engine& e) : e_(e) {}

    // Serves customers until the session ends or the frames run out.
    void playUntilTheEnd(int64_t maxFrames);

private:
    CustomerController* mostImpatientCustomer();
    GameObject* obj(const std::string& name);
    void frames(int n);
    void carry(Vec3 from, Vec3 to);
    void fromDispenser(const char* name, Vec3 to);
    ObjRef patty();
    ObjRef cup(Vec3 machine);
    void startPatty();
    void startCoffee();
    void stackPatty(Vec3 plate);
    void handOverSide(int side, const ObjRef& customer);
    void clearUp();
    void serve(const ObjRef& customer);

    Engine& e_;
    int64_t until_ = 0;
};

}  // namespace sh::test
