/*
 * Carries one ingredient from its first drag to the serving plate, the trash bin or nowhere.
 * update() moves the item while it is first dragged, handles that release once, and later watches
 * for a pick on a cooked or burnt item. A raw item dropped on the grill starts
 * processRawIngredient(), which sets the tag, name and target the later picks rely on. Those later
 * drags run as routines that move the item until it is released. Items share the static in-hand
 * flag and the delivery queue, and the grill's flags tell whether another raw item may be laid
 * there.
 */
#include "kitchen/product_mover.h"

#include "effects/text_mesh_controller.h"
#include "kitchen/grill_controller.h"
#include "kitchen/ingredients_controller.h"
#include "kitchen/station_rules.h"
#include "kitchen/trash_bin_controller.h"
#include "kitchen/wasted_move.h"
#include "platform/render/render.h"
#include "session/main_game_controller.h"

namespace sh {

void ProductMover::fields(FieldVisitor& f) {
    f("factoryID", factoryID);
    f("needsProcess", needsProcess);
    f("processFlag", processFlag);
    f("isProcessed", isProcessed);
    f("isOverburned", isOverburned);
    f("isProcessing", isProcessing);
    f("processorTag", processorTag);
    f("beforeAfterMat", beforeAfterMat);
    f("target", target);
    f("canGetDragged", canGetDragged);
    f("serverPlate", serverPlate);
    f("grill", grill);
    f("trashBin", trashBin);
    f("isFinished", isFinished);
    f("minDeliveryDistance", minDeliveryDistance);
    f("tmpPos", tmpPos);
    f("money3dText", money3dText);
    f("myDistance", myDistance);
    f("_Pos", _Pos);
}

// Stacks items by landing order: each slot is 0.35 higher and 0.2 further down the z axis than the
// one before. Slot 0 is at (0, 0, -0.1) from the plate, slot 2 at (0, 0.7, -0.5).
Vec3 ProductMover::plateSlot(const GameObject& plate, int n) {
    const float k = static_cast<float>(n);
    return plate.position() + Vec3(0, 0.35f * k, -(0.2f * k + 0.1f));
}

Vec3 ProductMover::grillSpot(const GameObject& g) { return g.position() + Vec3(0, 0.75f, -0.1f); }

// Null when there is no grill or it has no controller, so callers test the result before touching
// the grill's flags.
GrillController* ProductMover::grillController() const { return grill ? grill->get<GrillController>() : nullptr; }

void ProductMover::start() {
    minDeliveryDistance = 1.0f;
    // Recorded before dragging moves the item, because a drop that a tap put nowhere flies back to
    // this point.
    home_ = gameObject().position();
    canGetDragged = true;
    isFinished = false;
    processFlag = isProcessed = isOverburned = isProcessing = false;
    serverPlate = engine().findWithTag("serverPlate");
    grill = engine().findWithTag("grill");
    trashBin = engine().findWithTag("trashbin");
    // processRawIngredient() later reads this same target as the place it cooks on, so a raw item
    // must still aim at the grill when it is dropped.
    target = needsProcess ? grill : serverPlate;
}

void ProductMover::update() {
    const Input& in = engine().input();
    const bool released = isReleased(in);
    if (isHeld(in) && canGetDragged) followInputPosition();
    if (released && !isFinished && !needsProcess) {
        // Cleared before the drop is judged, so a new press cannot drag the item by this path
        // again; later drags go through the routines.
        canGetDragged = false;
        checkCorrectPlacement();
    }
    if (released && !isFinished && needsProcess) {
        canGetDragged = false;
        checkCorrectPlacementOnProcessor();
    }
    // Covers both kinds of pick: a full delivery queue keeps a burnt item on the grill as well as
    // a cooked one. One item in hand blocks picking up another.
    const bool mayPick = !MainGameController::deliveryQueueIsFull && !IngredientsController::itemIsInHand;
    if (needsProcess && isProcessed && !isOverburned && mayPick) manageSecondDrag();
    if (needsProcess && isProcessed && isOverburned && mayPick) manageDiscard();
    // Tints the first target until cooking starts, then the plate once the item is cooked and
    // aimed at it. While the item fries or is carried to the bin, nothing is tinted from here.
    if (!processFlag || (isProcessed && targetIs(serverPlate))) changeTargetsColor(target.get());
}

void ProductMover::followInputPosition() {
    _Pos = pointerPoint(engine(), gameObject());
    gameObject().setPosition(_Pos);
}

void ProductMover::checkCorrectPlacement() {
    GameObject* plate = serverPlate.get();
    // Strictly less than the radius: with 1.0, a drop at 0.99 lands and one at exactly 1.0 is let
    // go.
    if (plate && distance(plate->position(), gameObject().position()) < minDeliveryDistance) {
        gameObject().setParent(plate, true);
        // The count before the increment is the slot index, so the first item gets slot 0. The
        // count and the content list grow together here, which keeps the ids in landing order.
        gameObject().setPosition(plateSlot(*plate, MainGameController::deliveryQueueItems));
        MainGameController::deliveryQueueItems += 1;
        MainGameController::deliveryQueueItemsContent.push_back(factoryID);
        showDropHighlight(plate, false);
        // On the plate the item runs no per-frame step until it is served or emptied.
        setEnabled(false);
    } else {
        letGoOfNothing(*this, home_);
    }
    isFinished = true;
}

void ProductMover::checkCorrectPlacementOnProcessor() {
    GameObject* g = grill.get();
    GrillController* gc = grillController();
    // Tested before the distance, so while the grill is taken a raw item is let go wherever it is
    // dropped. A grill without a controller skips this test and goes on to the distance check.
    if (gc && !gc->isEmpty) {
        // Something already lies on the grill: the new item is lost, nothing is charged.
        showDropHighlight(g, false);
        letGoOfNothing(*this, home_);
        return;
    }
    if (g && distance(g->position(), gameObject().position()) < minDeliveryDistance) {
        gameObject().setParent(g, true);
        gameObject().setPosition(grillSpot(*g));
        showDropHighlight(g, false);
        startRoutine(processRawIngredient());
    } else {
        letGoOfNothing(*this, home_);
    }
    isFinished = true;
}

void ProductMover::manageSecondDrag() {
    GameObject* hit = pickThisFrame(engine(), hitInfo, ray);
    // The item recognises itself by tag and name, not by object. becomeCooked() has to set both
    // before this can match.
    if (!hit || hit->tag() != "ingredient" || hit->name() != gameObject().name()) return;
    // Raising the flag stops other items from being picked up and also holds the keep-warm
    // countdown in processRawIngredient().
    IngredientsController::itemIsInHand = true;
    target = serverPlate;
    startRoutine(followInputTimeIndependent());
}

void ProductMover::manageDiscard() {
    GameObject* hit = pickThisFrame(engine(), hitInfo, ray);
    if (!hit || hit->tag() != "overburnedIngredient" || hit->name() != gameObject().name()) return;
    IngredientsController::itemIsInHand = true;
    target = trashBin;
    startRoutine(discardIngredient());
}

void ProductMover::changeTargetsColor(GameObject* _target) {
    // With nothing in hand the target keeps its last colour, which is why the drop paths reset the
    // highlight themselves.
    if (!IngredientsController::itemIsInHand || !_target) return;
    const float d = distance(_target->position(), gameObject().position());
    myDistance = d;
    showDropHighlight(_target, d < minDeliveryDistance);
}

// Ends a successful second drag: frees the grill for the next raw item, then queues this one as
// checkCorrectPlacement() does for ready items.
void ProductMover::landOnPlate(GameObject& plate) {
    char line[64];
    engine().log().info(formatFloatLine(line, "Landed on Plate in: ", engine().time().time()));
    if (GrillController* gc = grillController()) {
        gc->isEmpty = true;
        gc->isWarm = false;
        gc->isOn = false;
    }
    // This tag is what processRawIngredient() checks when its countdown ends, so it must be set or
    // the item would burn on the plate.
    gameObject().setTag("deliveryQueueItem");
    disableCollider();
    gameObject().setPosition(plateSlot(plate, MainGameController::deliveryQueueItems));
    gameObject().setParent(&plate, true);
    MainGameController::deliveryQueueItems += 1;
    MainGameController::deliveryQueueItemsContent.push_back(factoryID);
    showDropHighlight(&plate, false);
    // The cooking routine goes on (its countdown no longer burns anything on the plate).
    setEnabled(false);
}

// Ends a drag that missed, for cooked and burnt items alike. The item's tag and name stay as they
// were, so it can be picked up again, and that pick sets the target anew.
void ProductMover::backToGrill() {
    target = grill;
    if (GameObject* g = grill.get()) {
        gameObject().setParent(g, true);
        gameObject().setPosition(grillSpot(*g));
    }
}

Routine ProductMover::followInputTimeIndependent() {
    while (IngredientsController::itemIsInHand || targetIs(serverPlate)) {
        tmpPos = pointerPoint(engine(), gameObject());
        gameObject().setPosition(tmpPos);
        if (isReleased(engine().input())) {
            GameObject* plate = target.get();
            // A missing plate counts as out of reach: with a radius of 1 the distance becomes 2,
            // and the release sends the item back to the grill.
            const float d = plate ? distance(plate->position(), gameObject().position()) : minDeliveryDistance + 1;
            // The second drag lands at exactly the radius too.
            if (plate && d <= minDeliveryDistance) {
                landOnPlate(*plate);
                co_return;
            }
            // The drag is over. Looping on until the in-hand flag clears would let a drag
            // that starts in the very next frame carry this item along with it.
            backToGrill();
            co_return;
        }
        co_await nextFrame();
    }
}

void ProductMover::setLook(size_t index) {
    // A list too short for the look leaves the current material in place.
    if (index >= beforeAfterMat.size()) return;
    if (auto* r = gameObject().get<Renderer>()) r->setSharedMaterial(beforeAfterMat[index]);
}

void ProductMover::disableCollider() {
    if (auto* col = gameObject().get<Collider>()) col->setEnabled(false);
}

void ProductMover::becomeCooked(GrillController* cookedOn) {
    isProcessing = false;
    isProcessed = true;
    isOverburned = false;
    if (cookedOn) {
        cookedOn->isWarm = true;
        cookedOn->playSfx(cookedOn->readySfx);
    }
    gameObject().setTag("ingredient");
    const std::string& n = gameObject().name();  // drops the "-RAW" suffix
    // Cuts the last four characters whatever they are: "Bun-RAW" becomes "Bun", and a name shorter
    // than four becomes empty.
    gameObject().setName(n.size() >= 4 ? n.substr(0, n.size() - 4) : std::string());
    setLook(1);
    target = serverPlate;
}

// The grill stays occupied after burning, so no raw item can be laid on it until
// discardIngredient() clears these flags.
void ProductMover::burn() {
    isProcessing = false;
    isProcessed = true;
    isOverburned = true;
    setLook(2);
    if (GrillController* gc = grillController()) {
        gc->playSfx(gc->overburnSfx);
        gc->isEmpty = false;
        gc->isWarm = false;
        gc->isOn = true;
        gc->isOverburned = true;
    }
    gameObject().setTag("overburnedIngredient");
    target = trashBin;
}

Routine ProductMover::processRawIngredient() {
    isProcessing = true;
    processFlag = true;
    isProcessed = false;
    isOverburned = false;
    // Both times are read once, so a change to the grill's timers does not affect an item already
    // cooking.
    const float processTime = GrillController::grillTimer;
    const float keepWarmTime = GrillController::grillKeepWarmTimer;
    // A copy is kept because becomeCooked() points target at the plate while this routine is still
    // running.
    const ObjRef cookingOn = target;
    if (auto* gc = cookingOn ? cookingOn->get<GrillController>() : nullptr) {
        gc->isOn = true;
        gc->isEmpty = false;
        gc->playSfx(gc->frySfx);
    }
    // Cooking goes on whether or not the player holds something.
    float t = 0;
    do {
        // t is the cooked share, not seconds: with a process time of 5, a frame of 0.02 s adds
        // 0.004, so cooking takes about 250 such frames.
        t += engine().time().deltaTime() / processTime;
        co_await nextFrame();
    } while (t < 1);
    becomeCooked(cookingOn ? cookingOn->get<GrillController>() : nullptr);

    // Keeping warm counts only the frames in which nothing at all is held; it goes on
    // after the item has landed on the plate, where its end changes nothing.
    float v = 0;
    char line[64];
    do {
        if (!IngredientsController::itemIsInHand) v += engine().time().deltaTime() / keepWarmTime;
        engine().log().info(formatFloatLine(line, "Time to OverBurn: ", 1 - v));
        // The burn test runs one frame after the last share was counted, so an item picked up in
        // that gap escapes burning.
        co_await nextFrame();
    } while (v < 1);
    // Held at the very end, the item is saved for good.
    if (gameObject().tag() != "deliveryQueueItem" && !IngredientsController::itemIsInHand) burn();
}

Routine ProductMover::discardIngredient() {
    while (IngredientsController::itemIsInHand || targetIs(trashBin)) {
        tmpPos = pointerPoint(engine(), gameObject());
        gameObject().setPosition(tmpPos);
        GameObject* bin = trashBin.get();
        TrashBinController* binCtl = bin ? bin->get<TrashBinController>() : nullptr;
        const float d = bin ? distance(bin->position(), gameObject().position()) : minDeliveryDistance + 1;
        const bool inReach = bin && d <= minDeliveryDistance;
        // Set on each pass, so the door opens and closes as the item crosses the radius, and a
        // release out of reach leaves it closed.
        if (binCtl) binCtl->updateDoorState(inReach ? 1 : 0);
        if (isReleased(engine().input())) {
            if (inReach) {
                if (binCtl) binCtl->playSfx(binCtl->deleteSfx);
                // The loss is charged only for a burnt item released within reach: a total of 100
                // with a loss of 15 becomes 85.
                MainGameController::totalMoneyMade -= MainGameController::globalTrashLoss;
                if (money3dText) {
                    // inReach already implies that the bin exists, so its position can be read
                    // without another test.
                    GameObject* text = engine().instantiate(money3dText, bin->position() + Vec3(0, 0, -0.8f), Vec3(0));
                    if (auto* tm = text->get<TextMeshController>())
                        tm->myText = "- $" + std::to_string(MainGameController::globalTrashLoss);
                }
                // Undoes what burn() set, including the burnt flag, and makes the grill available
                // again.
                if (GrillController* gc = grillController()) {
                    gc->isEmpty = true;
                    gc->isWarm = false;
                    gc->isOn = false;
                    gc->isOverburned = false;
                }
                // The routine returns right after this, so nothing here touches the item once it
                // is destroyed.
                engine().destroy(&gameObject());
                co_return;
            }
            backToGrill();  // and the drag is over, as for a cooked item
            co_return;
        }
        co_await nextFrame();
    }
}

SH_REGISTER_COMPONENT(ProductMover);
// The tags an item takes on between frames of play have their lists from the start.
SH_REGISTER_STARTUP(ProductMoverTags, [](Engine& e) {
    for (const char* tag : {"deliveryQueueItem", "rawIngredient", "ingredient", "overburnedIngredient"})
        e.world().reserveTag(tag);
});

}  // namespace sh
