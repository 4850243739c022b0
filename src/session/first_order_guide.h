#pragma once
// The first-order guide: the first time a player enters the diner, a pointing
// hand and a short line of text show the next step of the first seated
// customer's order (the dispenser of the next ingredient, the grill for a raw
// patty and back, the plate, the customer; then the side item and the coffee
// maker). It never stands in the player's way: the hand and the text have no
// collider, so every pick passes through them. While it shows it holds the
// session for its customer (MainGameController::holdForGuide): that customer
// is the only one, orders the simplest product and waits. A small Skip
// control (clear of every station) ends it; so does the first served order.
// Once ended it writes "guideDone" and is not shown again.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class CustomerController;
class MainGameController;
class TextMesh;

class FirstOrderGuide : public Component {
    SH_COMPONENT(FirstOrderGuide)
public:
    ObjRef hand;            // the pointing hand; its fingertip is at its lowest point
    Ref<TextMesh> caption;  // the line of text
    ObjRef skipButton;      // named "Guide-Skip", with a collider
    // Ingredient names by id - 1 and side-order names by id - 1, for the text.
    std::vector<std::string> ingredientNames;
    std::vector<std::string> sideNames;
    Vec3 handOffset{0, 1.0f, 0};    // from the object pointed at to the hand
    float captionY = -0.75f;        // the text's line, on the counter front
    float captionHalfRange = 6.5f;  // the text's x follows the hand within +-this
    float bobHeight = 0.15f;        // the hand's bob, world units
    // What the guide shows now: the object pointed at ("" while it waits) and the step.
    std::string pointedAt;
    std::string step;
    bool isDone = false;

    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;
    void awake() override;
    void start() override;
    void update() override;

    // Ends the guide for good (Skip, or the first served order).
    void finish();

private:
    // What to point at and the caption: the string tables' id of the step and the name that
    // fills its place. show() writes it into `step`'s own room, so a guided frame makes no string.
    struct Target {
        GameObject* object = nullptr;
        std::string_view text;
        std::string_view name = {};
    };
    Target nextStep(CustomerController& c) const;
    Target mainOrderStep(CustomerController& c) const;
    Target sideOrderStep(CustomerController& c) const;
    CustomerController* guidedCustomer();
    MainGameController* session() const;
    bool skipTapped() const;
    void show(const Target& t);
    void setShown(bool on);
    std::string_view ingredientName(int id) const;
    std::string_view sideName(int id) const;

    std::vector<ObjRef> dispensers_;      // by ingredient id - 1
    std::vector<ObjRef> sideDispensers_;  // by side id - 1
    std::vector<bool> sideNeedsMachine_;  // by side id - 1
    std::vector<bool> needsGrill_;        // by ingredient id - 1
    ObjRef grill_, plate_, trash_, coffeeMaker_;
    ObjRef customer_;
    ObjRef session_;
    bool customerLeft_ = false;  // the guided customer left unserved: the wait says why
    int moneySeen_ = 0;
    bool shown_ = true;
};

}  // namespace sh
