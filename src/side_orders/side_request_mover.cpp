#include "side_orders/side_request_mover.h"

#include "customers/customer_controller.h"
#include "kitchen/ingredients_controller.h"
#include "kitchen/station_rules.h"
#include "kitchen/wasted_move.h"
#include "side_orders/coffee_maker_controller.h"
#include "side_orders/side_requests_controller.h"

namespace sh {

namespace {
// Where an item sits in the machine while it is worked on, and where it rests when put back.
const Vec3 kProcessSpot(0.15f, -0.45f, -0.1f);
const Vec3 kRestSpot(0.35f, -0.35f, -0.1f);
constexpr float kProcessedShrink = 1.5f;
constexpr float kDeliveredDestroyDelay = 0.05f;
const std::string kRawSuffix = "-RAW";
}  // namespace

void SideRequestMover::fields(FieldVisitor& f) {
    f("sideReqID", sideReqID);
    f("needsProcess", needsProcess);
    f("processFlag", processFlag);
    f("isProcessed", isProcessed);
    f("isProcessing", isProcessing);
    f("isFinished", isFinished);
    f("processorTag", processorTag);
    f("beforeAfterMat", beforeAfterMat);
    f("processorMachine", processorMachine);
    f("target", target);
    f("canGetDragged", canGetDragged);
    f("minDeliveryDistance", minDeliveryDistance);
    f("tmpPos", tmpPos);
    f("_Pos", _Pos);
}

void SideRequestMover::awake() {
    isFinished = false;
    canGetDragged = true;
    minDeliveryDistance = 1.0f;
    processorMachine = engine().findWithTag("coffeeMaker");
    target = processorMachine;
}

void SideRequestMover::start() { home_ = gameObject().position(); }

void SideRequestMover::update() {
    const Input& in = engine().input();
    const bool released = isReleased(in);
    if (isHeld(in) && canGetDragged) followInputPosition();
    if (released && !needsProcess && !isFinished) {
        canGetDragged = false;
        SideRequestsController::canDeliverSideRequest = false;
        checkCorrectPlacement();
    }
    if (released && needsProcess && !isFinished && !processFlag) {
        canGetDragged = false;
        checkCorrectPlacementOnProcessor();
    }
    if (!needsProcess) return;
    if (isProcessed && !IngredientsController::itemIsInHand) manageSecondDrag();
    if (GameObject* t = target.get(); t && (!processFlag || isProcessed)) changeTargetsColor(t);
}

void SideRequestMover::followInputPosition() {
    _Pos = pointerPoint(engine(), gameObject());
    gameObject().setPosition(_Pos);
}

void SideRequestMover::checkCorrectPlacement() {
    if (CustomerController* chosen = customerToHandTo(engine(), &CustomerController::isCloseEnoughToSideRequest)) {
        chosen->receiveSideRequest(sideReqID);
        engine().destroy(&gameObject());
    } else if (refusingCustomer(engine(), gameObject())) {
        // Over a customer that ordered no side item: it hops back to its dispenser.
        setEnabled(false);
        startRoutine(flyHome(*this, home_, true, true));
    } else {
        letGoOfNothing(*this, home_);
    }
}

void SideRequestMover::checkCorrectPlacementOnProcessor() {
    GameObject* machine = processorMachine.get();
    auto* maker = machine ? machine->get<CoffeeMakerController>() : nullptr;
    if (!maker) {
        // Nowhere to process it: a raw item is never delivered as it is.
        engine().destroy(&gameObject());
        isFinished = true;
        return;
    }
    if (!maker->isEmpty) {
        // The machine holds one item at a time; the distance is not looked at.
        showDropHighlight(machine, false);
        letGoOfNothing(*this, home_);
        return;
    }
    if (distance(machine->position(), gameObject().position()) >= minDeliveryDistance) {
        letGoOfNothing(*this, home_);
    } else {
        gameObject().setParent(machine);
        gameObject().setPosition(machine->position() + kProcessSpot);
        showDropHighlight(machine, false);
        gameObject().setLocalScale(gameObject().localScale() / kProcessedShrink);
        startRoutine(processRawSideReq());
    }
    isFinished = true;
}

Routine SideRequestMover::processRawSideReq() {
    isProcessing = true;
    processFlag = true;
    isProcessed = false;
    const float processTime = CoffeeMakerController::processTimer;
    if (auto* maker = processorMachine ? processorMachine->get<CoffeeMakerController>() : nullptr) {
        maker->isOn = true;
        maker->isEmpty = false;
        maker->playSfx();
    }
    // Game time: the work stands still while the time scale is 0.
    float t = 0;
    do {
        t += engine().time().deltaTime() / processTime;
        if (auto* maker = processorMachine ? processorMachine->get<CoffeeMakerController>() : nullptr)
            maker->progress = t;
        co_await nextFrame();
    } while (t < 1);

    isProcessed = true;
    isProcessing = false;
    // Tagged and named like a dispenser's touch target again, so a new touch picks it up.
    gameObject().setTag("sideRequest");
    const std::string& name = gameObject().name();
    if (name.size() >= kRawSuffix.size() &&
        name.compare(name.size() - kRawSuffix.size(), kRawSuffix.size(), kRawSuffix) == 0)
        gameObject().setName(name.substr(0, name.size() - kRawSuffix.size()));
    if (auto* maker = processorMachine ? processorMachine->get<CoffeeMakerController>() : nullptr) maker->isOn = false;
    if (beforeAfterMat.size() > 1) setMaterial(beforeAfterMat[1]);
    target.reset();
}

void SideRequestMover::manageSecondDrag() {
    GameObject* hit = pickThisFrame(engine(), hitInfo, ray);
    if (!hit || hit->tag() != "sideRequest" || hit->name() != gameObject().name()) return;
    IngredientsController::itemIsInHand = true;
    target.reset();
    startRoutine(followInputTimeIndependent());
}

void SideRequestMover::freeMachine() {
    GameObject* machine = processorMachine.get();
    if (auto* maker = machine ? machine->get<CoffeeMakerController>() : nullptr) maker->isEmpty = true;
    showDropHighlight(machine, false);
    SideRequestsController::canDeliverSideRequest = false;
}

Routine SideRequestMover::followInputTimeIndependent() {
    for (;;) {
        if (!IngredientsController::itemIsInHand && target) co_return;
        gameObject().setTag("deliverySideRequest");
        SideRequestsController::canDeliverSideRequest = true;
        // Still a child of the machine, but following the pointer in world space.
        tmpPos = pointerPoint(engine(), gameObject());
        gameObject().setPosition(tmpPos);
        if (isReleased(engine().input())) {
            if (!engine().findWithTag("customer")) {
                if (TapHand::putsBack()) {
                    restOnMachine(false);
                    co_return;
                }
                puffAway(engine(), gameObject());
                freeMachine();
                co_return;
            }
            CustomerController* chosen = customerToHandTo(engine(), &CustomerController::isCloseEnoughToSideRequest);
            if (chosen) {
                chosen->receiveSideRequest(sideReqID);
                freeMachine();
                engine().destroy(&gameObject(), kDeliveredDestroyDelay);
                co_return;
            }
            // Nobody took it: back onto the machine, at its resting spot (with a hop when
            // the customer under it wanted no side item).
            restOnMachine(refusingCustomer(engine(), gameObject()) != nullptr);
            // The drag is over. Waiting for the in-hand flag to clear would let a drag that
            // starts in the very next frame carry this item along with it.
            co_return;
        }
        co_await nextFrame();
    }
}

void SideRequestMover::restOnMachine(bool bounce) {
    gameObject().setTag("sideRequest");
    SideRequestsController::canDeliverSideRequest = false;
    target = processorMachine;
    GameObject* machine = processorMachine.get();
    if (!machine) return;
    const Vec3 from = gameObject().position();
    gameObject().setParent(machine);
    gameObject().setPosition(machine->position() + kRestSpot);
    if (!bounce) return;
    gameObject().setPosition(from);
    startRoutine(flyHome(*this, machine->position() + kRestSpot, true, false));
}

void SideRequestMover::changeTargetsColor(GameObject* _target) {
    if (!IngredientsController::itemIsInHand) return;
    const float d = distance(_target->position(), gameObject().position());
    showDropHighlight(_target, d < minDeliveryDistance);
}

void SideRequestMover::setMaterial(MaterialRef material) {
    if (Renderer* r = get<Renderer>()) r->setSharedMaterial(material);
}

SH_REGISTER_COMPONENT(SideRequestMover);
// The tags a side item takes on in play have their lists from the start.
SH_REGISTER_STARTUP(SideRequestMoverTags, [](Engine& e) {
    for (const char* tag : {"deliverySideRequest", "rawSideRequest", "sideRequest"}) e.world().reserveTag(tag);
});

}  // namespace sh
