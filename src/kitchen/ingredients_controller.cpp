/*
 * Turns a touch on an ingredient tray into one item for the finger to carry. Each frame the tray
 * checks the pick, then passes a raw or ready item description to the base class's dispense(),
 * whose callback fills in the ProductMover. The static itemIsInHand is shared by the dispensers: a
 * dispense sets it, and it blocks further items until an update finds the screen released.
 */
#include "kitchen/ingredients_controller.h"

#include "kitchen/product_mover.h"
#include "kitchen/station_rules.h"
#include "platform/audio/audio.h"
#include "session/main_game_controller.h"

namespace sh {

bool IngredientsController::itemIsInHand = false;

namespace {
const Vec3 kItemEuler(90, 180, 0);
const Vec3 kItemScale(0.17f, 0.01f, 0.135f);
}  // namespace

void IngredientsController::fields(FieldVisitor& f) {
    f("ingredientsArray", ingredientsArray);
    f("factoryID", factoryID);
    f("needsProcess", needsProcess);
    f("processorTag", processorTag);
    f("delayTime", delayTime);
    f("canCreate", canCreate);
    f("itemPick", itemPick);
}

void IngredientsController::validate(Validation& v) {
    // The range is checked before the entry is read, so an id of 0 or one past the end is reported
    // and not used as an index.
    if (factoryID < 1 || factoryID > static_cast<int>(ingredientsArray.size()))
        v.fail("factoryID", "must lie between 1 and the length of ingredientsArray (" +
                                std::to_string(ingredientsArray.size()) + "), is " + std::to_string(factoryID));
    else if (!ingredientsArray[factoryID - 1])
        v.fail("ingredientsArray", "entry " + std::to_string(factoryID - 1) + " (this dispenser's) names no template");
    if (!gameObject().get<AudioSource>()) v.fail("itemPick", "the dispenser's object needs an AudioSource to play it");
}

void IngredientsController::awake() {
    // The cooldown is the game's, whatever the scene holds.
    delayTime = 1.0f;
    // The flag is static and would otherwise carry over from an earlier scene.
    itemIsInHand = false;
}

void IngredientsController::update() {
    managePlayerDrag();
    if (isReleased(engine().input())) itemIsInHand = false;
}

void IngredientsController::managePlayerDrag() {
    // Trays share the tag, so the name decides which of them answers the pick.
    if (!asksForItem(pick(), "ingredient", true)) return;
    if (needsProcess)
        createRawIngredient();
    else
        createIngredient();
}

ItemDispenser::Item IngredientsController::item(bool raw) const {
    // Ids count from 1: id 3 copies entry 2. The index is not checked here; validate() reports an
    // id outside the range.
    return {.from = ingredientsArray[factoryID - 1],
            .euler = kItemEuler,
            .nameSuffix = raw ? "-RAW" : "",
            .tag = raw ? "rawIngredient" : "deliveryQueueItem",
            // A ready ingredient is never picked up again by a pick ray.
            .carriedOnly = !raw,
            .localScale = kItemScale};
}

void IngredientsController::createIngredient() {
    // A full plate refuses a ready item here, so neither sound nor cooldown starts.
    dispense(item(false), !MainGameController::deliveryQueueIsFull, [&](GameObject& made) {
        if (auto* mover = made.get<ProductMover>()) {
            mover->factoryID = factoryID;
            mover->needsProcess = false;
        }
    });
}

void IngredientsController::createRawIngredient() {
    // The plate's fullness is not consulted: raw items can be taken while it is full.
    dispense(item(true), true, [&](GameObject& made) {
        // An item without a mover is still handed out, only without an id or processing data.
        if (auto* mover = made.get<ProductMover>()) {
            mover->factoryID = factoryID;
            mover->needsProcess = true;
            mover->processorTag = processorTag;
        }
    });
}

SH_REGISTER_COMPONENT(IngredientsController);
SH_REGISTER_SHARED(IngredientsController,
                   [](FieldVisitor& f) { f("itemIsInHand", IngredientsController::itemIsInHand); });

}  // namespace sh
