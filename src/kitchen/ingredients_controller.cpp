/*
 * Turns a pick on a dispenser into a new item in the player's hand. update looks for a pick and
 * then for a release; managePlayerDrag sends the pick to the raw or the ready variant, and both
 * build the item through spawnItem, fill in its ProductMover and start the cooldown. Two flags
 * hold back further items: canCreate belongs to one dispenser, while the static itemIsInHand is
 * shared, so an item held from one blocks them all.
 */
#include "kitchen/ingredients_controller.h"

#include "kitchen/station_rules.h"
#include "kitchen/product_mover.h"
#include "platform/audio/audio.h"
#include "platform/core/text_line.h"
#include "session/main_game_controller.h"

namespace sh {

bool IngredientsController::itemIsInHand = false;

namespace {
const Vec3 kItemOffset(0, 0, -1);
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
    // factoryID counts from 1 and the array from 0: with four templates, 1 to 4 select entries 0
    // to 3. The spawning code indexes without a check of its own and relies on this range.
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
    // A static outlives the scene's objects, so a value left true by an earlier scene would block
    // every dispenser.
    itemIsInHand = false;
}

void IngredientsController::update() {
    managePlayerDrag();
    // Coming after the pick, this leaves the hand empty even when pick and release fall in the
    // same frame.
    if (isReleased(engine().input())) itemIsInHand = false;
}

void IngredientsController::managePlayerDrag() {
    GameObject* hit = pickThisFrame(engine(), hitInfo, ray);
    // Each dispenser makes its own pick and compares names, so the one that was hit answers and
    // differently named ones stay still.
    if (!hit || hit->tag() != "ingredient" || hit->name() != gameObject().name() || itemIsInHand) return;
    if (needsProcess)
        createRawIngredient();
    else
        createIngredient();
}

// Places the copy one unit down the z axis from the dispenser: from (2, 0, 5) the item starts at
// (2, 0, 4). Callers set the scale afterwards.
GameObject* IngredientsController::spawnItem(std::string_view name, std::string_view tag) {
    TemplateRef tmpl = ingredientsArray[factoryID - 1];
    GameObject* item = engine().instantiate(tmpl, gameObject().position() + kItemOffset, kItemEuler);
    item->setName(name);
    item->setTag(tag);
    return item;
}

void IngredientsController::createIngredient() {
    // Refusals come before any flag changes, so a pick on a full plate costs no cooldown.
    if (!canCreate || MainGameController::gameIsFinished || MainGameController::deliveryQueueIsFull) return;
    canCreate = false;
    itemIsInHand = true;
    GameObject* item = spawnItem(ingredientsArray[factoryID - 1]->name, "deliveryQueueItem");
    // A ready ingredient is never picked up again by a pick ray.
    if (auto* col = item->get<Collider>()) col->setEnabled(false);
    if (auto* mover = item->get<ProductMover>()) {
        mover->factoryID = factoryID;
        mover->needsProcess = false;
    }
    item->setLocalScale(kItemScale);
    playSfx(itemPick);
    startRoutine(reactivate());
}

void IngredientsController::createRawIngredient() {
    // The plate's fullness is not consulted: raw items can be taken while it is full.
    if (!canCreate || MainGameController::gameIsFinished) return;
    canCreate = false;
    itemIsInHand = true;
    // A template named "patty" gives "patty-RAW". Unlike a ready ingredient, the raw item keeps
    // its collider enabled here.
    TextLine<64> name;
    name << ingredientsArray[factoryID - 1]->name << "-RAW";
    GameObject* item = spawnItem(name, "rawIngredient");
    if (auto* mover = item->get<ProductMover>()) {
        mover->factoryID = factoryID;
        mover->needsProcess = true;
        mover->processorTag = processorTag;
    }
    item->setLocalScale(kItemScale);
    playSfx(itemPick);
    startRoutine(reactivate());
}

// Reopens this dispenser after the cooldown, whether or not its last item is still held;
// itemIsInHand guards that separately.
Routine IngredientsController::reactivate() {
    co_await seconds(delayTime);
    canCreate = true;
}

void IngredientsController::playSfx(ClipRef _sfx) { playIfIdle(gameObject().get<AudioSource>(), _sfx); }

SH_REGISTER_COMPONENT(IngredientsController);
SH_REGISTER_SHARED(IngredientsController,
                   [](FieldVisitor& f) { f("itemIsInHand", IngredientsController::itemIsInHand); });

}  // namespace sh
