/*
 * Lets the player drag the plate, then hands its contents to a customer, throws them away at the
 * bin or brings them home. manageDeliveryDrag() starts createDeliveryPackage(), which follows the
 * pointer frame by frame until the release, then calls handOver() and resetPosition() in that
 * order. Either can empty the queue shared through MainGameController. resetPosition() also clears
 * canDeliverOrder, which the drag routines check, and reactivate() sets it again after the rest.
 */
#include "kitchen/plate_controller.h"

#include "customers/customer_controller.h"
#include "effects/text_mesh_controller.h"
#include "kitchen/ingredients_controller.h"
#include "kitchen/station_rules.h"
#include "kitchen/trash_bin_controller.h"
#include "platform/audio/audio.h"
#include "platform/core/text_line.h"
#include "platform/render/render.h"
#include "session/main_game_controller.h"

namespace sh {

namespace {
const std::string kQueueItemTag = "deliveryQueueItem";
}  // namespace

bool PlateController::canDeliverOrder = false;
bool PlateController::plateInHand = false;

void PlateController::fields(FieldVisitor& f) {
    f("initialPosition", initialPosition);
    f("trashbin", trashbin);
    f("trashSfx", trashSfx);
    f("money3dText", money3dText);
    f("_Pos", _Pos);
}

void PlateController::validate(Validation& v) {
    if (!gameObject().get<AudioSource>()) v.fail("trashSfx", "the plate's object needs an AudioSource to play it");
    if (!dropTargetPicture(gameObject()))
        v.failObject(
            "the plate greys while an ingredient is held over it: it needs a Renderer, on its object or on a child");
}

// The slot limit is raised to at least 0 because a negative one would turn into a huge size_t.
void PlateController::awake() {
    // The plate holds up to a full queue of items.
    gameObject().reserveChildren(static_cast<size_t>(std::max(MainGameController::maxSlotState, 0)));
    // These flags are static and could still hold the values of an earlier plate.
    canDeliverOrder = true;
    plateInHand = false;
    initialPosition = gameObject().position();
    trashbin = engine().findWithTag("trashbin");
}

void PlateController::update() { manageDeliveryDrag(); }

void PlateController::manageDeliveryDrag() {
    GameObject* hit = pickThisFrame(engine(), hitInfo, ray);
    if (!hit || hit->tag() != "serverPlate" || hit->name() != gameObject().name()) return;
    if (IngredientsController::itemIsInHand) return;
    // A finger moving over the plate starts one routine per frame; they all follow the
    // same point and the first to see the release ends the others (canDeliverOrder).
    startRoutine(createDeliveryPackage());
}

Routine PlateController::createDeliveryPackage() {
    // An empty plate never enters the loop, so it cannot be dragged.
    while (canDeliverOrder && MainGameController::deliveryQueueItems > 0) {
        _Pos = pointerPoint(engine(), gameObject());
        gameObject().setPosition(_Pos);
        setAlpha(0.5f);
        plateInHand = true;
        if (isReleased(engine().input())) {
            // With no customer in the scene the hand-over is skipped, but resetPosition() still
            // lets the bin take the items.
            if (!engine().findWithTag("customer")) {
                resetPosition();
                co_return;
            }
            // Handing over comes first: it empties the queue, so resetPosition() then charges
            // nothing. If no customer is close enough, the items stay on the plate and the bin may
            // still take them.
            handOver();
            resetPosition();
        }
        co_await nextFrame();
    }
}

void PlateController::handOver() {
    CustomerController* chosen = customerToHandTo(engine(), &CustomerController::isCloseEnoughToDelivery);
    if (!chosen) return;
    // A reference to the live list, not a copy: emptyQueue() clears it below.
    const auto& content = MainGameController::deliveryQueueItemsContent;
    for (size_t i = 0; i < content.size(); ++i) {
        TextLine<> line;
        line << "Delivery Items ID " << i << " = " << content[i];
        engine().log().info(line);
    }
    // The customer compares before the call returns: the list is emptied right after.
    chosen->receiveOrder(content);
    emptyQueue(engine());
}

void PlateController::emptyQueue(Engine& e) {
    MainGameController::deliveryQueueItems = 0;
    MainGameController::deliveryQueueIsFull = false;
    MainGameController::deliveryQueueItemsContent.clear();
    // Items are found by tag across the world, not through the plate's children.
    e.world().forEachWithTag(kQueueItemTag, [&](GameObject& item) { e.destroy(&item); });
}

void PlateController::resetPosition() {
    GameObject* bin = trashbin.get();
    TrashBinController* binCtl = bin ? bin->get<TrashBinController>() : nullptr;
    // Only a plate that still holds something is thrown away: a plate just handed to a
    // customer and released by the bin is empty, and nothing is charged for it.
    if (binCtl && binCtl->isCloseEnoughToTrashbin && MainGameController::deliveryQueueItems > 0) {
        playSfx(trashSfx);
        // The charge and the floating label use the same amount: a loss of 5 takes 5 and shows "-
        // $5". The total has no floor here and may go below 0.
        MainGameController::totalMoneyMade -= MainGameController::globalTrashLoss;
        if (money3dText) {
            GameObject* text = engine().instantiate(money3dText, bin->position() + Vec3(0, 0, -0.8f), Vec3(0));
            if (auto* tm = text->get<TextMeshController>())
                tm->myText = "- $" + std::to_string(MainGameController::globalTrashLoss);
        }
        emptyQueue(engine());
    }
    engine().log().info("Back to where we belong");
    gameObject().setPosition(initialPosition);
    setAlpha(1);
    plateInHand = false;
    // Cleared before reactivate() starts its wait, so the other drag routines find it false at
    // their loop check.
    canDeliverOrder = false;
    startRoutine(reactivate());
}

Routine PlateController::reactivate() {
    co_await seconds(0.25f);
    canDeliverOrder = true;
}

void PlateController::setAlpha(float a) {
    if (Renderer* r = dropTargetPicture(gameObject())) {
        // Starting from the present colour changes only the alpha and keeps a highlight's grey.
        Color c = r->material().color;
        c.a = a;
        r->setColor(c);
    }
}

void PlateController::playSfx(ClipRef _sfx) { playIfIdle(gameObject().get<AudioSource>(), _sfx); }

SH_REGISTER_COMPONENT(PlateController);
SH_REGISTER_SHARED(PlateController, [](FieldVisitor& f) { f("canDeliverOrder", PlateController::canDeliverOrder); });

}  // namespace sh
