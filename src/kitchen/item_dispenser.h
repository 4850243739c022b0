#pragma once
// What every dispenser of the game scene does alike (the ingredient trays, the
// side-order dispensers and the candy jar), kept here once; each dispenser says
// only what it makes and what else it checks.
//   a touch    asks for an item when the object picked this frame carries the
//              dispenser's tag (and, where the dispenser says so, its own name)
//              and nothing is held (IngredientsController::itemIsInHand)
//   a dispense happens only while the dispenser is ready (canCreate), the
//              session runs and the dispenser's own check allows it; it copies
//              the item's template 1 unit along -z from the dispenser, turned,
//              named and tagged as the dispenser says, switches a carried-only
//              item's collider off (the finger carries it, no pick ray finds it)
//              and gives it its scale; the dispenser then fills in its own part
//              (the item's mover, a carry flag), plays itemPick, marks the hand
//              full and cools down for delayTime seconds of game time
//   refused    no item, no sound, no cooldown
#include <optional>
#include <string_view>

#include "platform/core/game_object.h"
#include "platform/physics/physics.h"

namespace sh {

class ItemDispenser : public Component {
public:
    float delayTime;        // the cooldown after each dispense, seconds of game time
    bool canCreate = true;  // false while the cooldown runs
    ClipRef itemPick;       // played on each dispense
    PickHit hitInfo;        // the last pick
    Ray ray;

    Routine reactivate();
    void playSfx(ClipRef clip);

protected:
    explicit ItemDispenser(float cooldown) : delayTime(cooldown) {}

    // What one dispense makes.
    struct Item {
        TemplateRef from;
        Vec3 euler;  // its turn, degrees
        // Its name: the template's followed by `nameSuffix`, unless `name` gives one.
        std::string_view nameSuffix;
        std::string_view name;
        std::string_view tag;
        bool carriedOnly = false;  // its collider is switched off
        std::optional<Vec3> localScale;
    };

    // This frame's pick, kept in hitInfo and ray: the object hit, or null.
    GameObject* pick();
    // Whether a touch on `hit` asks this dispenser for an item.
    bool asksForItem(const GameObject* hit, std::string_view tag, bool byOwnName) const;

    // One dispense of `item`; `allowed` is the dispenser's own check, and fillIn(GameObject&)
    // sets the dispenser's own part of the new item. The item, or null when refused.
    template <class FillIn>
    GameObject* dispense(const Item& item, bool allowed, FillIn&& fillIn) {
        GameObject* made = allowed ? makeItem(item) : nullptr;
        if (!made) return nullptr;
        fillIn(*made);
        finishDispense();
        return made;
    }

private:
    GameObject* makeItem(const Item& item);
    void finishDispense();
};

}  // namespace sh
