/*
 * Turns a touch on a side-order dispenser into one new side item. Each frame update calls
 * managePlayerDrag, which asks the inherited asksForItem about the current pick and then takes the
 * ready or the raw branch. Both branches describe the item through item() and hand dispense a
 * callback that fills in the SideRequestMover of the object made. The ready branch alone raises
 * canDeliverSideRequest, a static that all dispensers share and that awake lowers. item() indexes
 * sideRequestsArray without a check of its own, so it relies on the range that validate demands.
 */
#include "side_orders/side_requests_controller.h"

#include "platform/audio/audio.h"
#include "platform/core/scene_loader.h"
#include "platform/render/render.h"
#include "side_orders/side_request_mover.h"

namespace sh {

bool SideRequestsController::canDeliverSideRequest = false;

namespace {
const Vec3 kDispenseEuler(0, 180, 0);
}  // namespace

void SideRequestsController::fields(FieldVisitor& f) {
    f("needsProcess", needsProcess);
    f("processorTag", processorTag);
    f("beforeAfterMat", beforeAfterMat);
    f("sideRequestsArray", sideRequestsArray);
    f("sideReqID", sideReqID);
    f("delayTime", delayTime);
    f("canCreate", canCreate);
    f("itemPick", itemPick);
}

void SideRequestsController::validate(Validation& v) {
    // An empty array gives a count of 0, so no sideReqID passes. With three entries, 1 to 3 pass:
    // 0 would read index -1, and 4 would read index 3, past the end.
    const int count = static_cast<int>(sideRequestsArray.size());
    if (sideReqID < 1 || sideReqID > count) {
        v.fail("sideReqID", "must lie from 1 to the length of sideRequestsArray (" + std::to_string(count) + "), not " +
                                std::to_string(sideReqID));
        return;
    }
    const TemplateRef t = sideRequestsArray[sideReqID - 1];
    // Stops here because the checks below dereference t.ptr.
    if (!t) {
        v.fail("sideRequestsArray", "entry " + std::to_string(sideReqID - 1) + " names no template");
        return;
    }
    for (const char* type : {"SideRequestMover", "Renderer", "BoxCollider"})
        if (!SceneLoader::templateHasComponent(*t.ptr, type))
            v.fail("sideRequestsArray", "template \"" + t->name + "\" needs a " + type);
    if (needsProcess) {
        if (beforeAfterMat.empty()) v.fail("beforeAfterMat", "a raw-item dispenser needs its own look in entry 0");
        // A scratch mover that receives the template's stored fields, so the looks can be counted
        // without dispensing anything. Entry 1 is the processed look, hence at least two.
        SideRequestMover item;
        if (!SceneLoader::readTemplateComponent(services(), *t.ptr, item) || item.beforeAfterMat.size() < 2)
            v.fail("sideRequestsArray", "raw items of template \"" + t->name +
                                            "\" need two looks in beforeAfterMat (before and after processing)");
    }
    // Must equal the tag that managePlayerDrag passes to asksForItem.
    if (gameObject().tag() != "sideRequest") v.fail("tag", "a side-order dispenser is tagged \"sideRequest\"");
    if (!get<AudioSource>()) v.fail("itemPick", "the dispenser needs an AudioSource to play it");
    if (!get<Collider>()) v.fail("sideReqID", "the dispenser needs a collider so a touch can find it");
    if (needsProcess && !get<Renderer>()) v.fail("beforeAfterMat", "the dispenser needs a Renderer to show its look");
}

void SideRequestsController::awake() {
    delayTime = 1.0f;
    // Being static, the flag outlives a scene; without this reset a new scene could start with the
    // value the last one left.
    canDeliverSideRequest = false;
    if (needsProcess && !beforeAfterMat.empty())
        if (Renderer* r = get<Renderer>()) r->setSharedMaterial(beforeAfterMat[0]);
}

void SideRequestsController::update() { managePlayerDrag(); }

void SideRequestsController::managePlayerDrag() {
    if (!asksForItem(pick(), "sideRequest", true)) return;
    if (needsProcess)
        createRawSideRequest();
    else
        createSideRequest();
}

// The serving plate's contents play no part in a dispense.
ItemDispenser::Item SideRequestsController::item(bool raw) const {
    // The id is 1-based: sideReqID 2 takes entry 1.
    return {.from = sideRequestsArray[sideReqID - 1],
            .euler = kDispenseEuler,
            .nameSuffix = raw ? "-RAW" : "",
            .tag = raw ? "rawSideRequest" : "deliverySideRequest",
            // A ready item is carried by the finger only; no pick ray may find it.
            .carriedOnly = !raw};
}

void SideRequestsController::createSideRequest() {
    dispense(item(false), true, [&](GameObject& made) {
        canDeliverSideRequest = true;
        if (auto* mover = made.get<SideRequestMover>()) mover->sideReqID = sideReqID;
    });
}

void SideRequestsController::createRawSideRequest() {
    // A raw item keeps its collider and is not deliverable until the coffee maker is done with it.
    dispense(item(true), true, [&](GameObject& made) {
        // The item carries its own copies of these values, because its mover runs apart from the
        // dispenser once it is made.
        if (auto* mover = made.get<SideRequestMover>()) {
            mover->sideReqID = sideReqID;
            mover->needsProcess = true;
            mover->processorTag = processorTag;
        }
    });
}

SH_REGISTER_COMPONENT(SideRequestsController);
// The static belongs to no single dispenser, so it is registered here under its own name and left
// out of fields().
SH_REGISTER_SHARED(SideRequestsController,
                   [](FieldVisitor& f) { f("canDeliverSideRequest", SideRequestsController::canDeliverSideRequest); });

}  // namespace sh
