/*
 * Makes the items that dispensers hand out and runs the cooldown between them. A touch goes
 * through pick() and asksForItem(); dispense() then calls makeItem(), lets the dispenser fill in
 * the item and ends with finishDispense(), which starts reactivate(). Each dispenser has its own
 * canCreate, while the held-item flag is shared by all of them.
 */
#include "kitchen/item_dispenser.h"

#include "kitchen/ingredients_controller.h"
#include "kitchen/station_rules.h"
#include "platform/audio/audio.h"
#include "platform/core/text_line.h"
#include "session/main_game_controller.h"

namespace sh {

namespace {
const Vec3 kItemOffset(0, 0, -1);
}  // namespace

GameObject* ItemDispenser::pick() { return pickThisFrame(engine(), hitInfo, ray); }

bool ItemDispenser::asksForItem(const GameObject* hit, std::string_view tag, bool byOwnName) const {
    return hit && hit->tag() == tag && (!byOwnName || hit->name() == gameObject().name()) &&
           !IngredientsController::itemIsInHand;
}

GameObject* ItemDispenser::makeItem(const Item& item) {
    // Refusing before anything is instantiated leaves nothing to undo.
    if (!canCreate || MainGameController::gameIsFinished) return nullptr;
    GameObject* made = engine().instantiate(item.from, gameObject().position() + kItemOffset, item.euler);
    if (!made) return nullptr;
    if (item.name.empty()) {
        TextLine<64> name;
        // A template named Bun with the suffix -RAW gives Bun-RAW.
        name << item.from->name << item.nameSuffix;
        made->setName(name);
    } else {
        made->setName(item.name);
    }
    made->setTag(item.tag);
    if (item.carriedOnly)
        if (auto* collider = made->get<Collider>()) collider->setEnabled(false);
    if (item.localScale) made->setLocalScale(*item.localScale);
    return made;
}

void ItemDispenser::finishDispense() {
    playSfx(itemPick);
    canCreate = false;
    // Set at once, so a dispenser whose step comes later in this frame hands out nothing.
    IngredientsController::itemIsInHand = true;
    startRoutine(reactivate());
}

Routine ItemDispenser::reactivate() {
    // The delay is read as the cooldown starts, so a later change to delayTime counts from the
    // next one.
    co_await seconds(delayTime);
    canCreate = true;
}

void ItemDispenser::playSfx(ClipRef clip) { playIfIdle(gameObject().get<AudioSource>(), clip); }

}  // namespace sh
