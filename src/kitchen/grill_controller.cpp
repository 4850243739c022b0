/*
 * Drives the grill's status light and plays its sounds; nothing here cooks or changes the state
 * flags. Each frame update() turns isWarm and isOverburned into an index, and showLight() puts
 * that entry of statusMat on the Renderer of lightGO. Code that sets the flags need not touch the
 * light, which follows at the next update.
 */
#include "kitchen/grill_controller.h"

#include "kitchen/station_rules.h"
#include "platform/audio/audio.h"
#include "platform/render/render.h"

namespace sh {

float GrillController::grillTimer = 3.0f;
float GrillController::grillKeepWarmTimer = 5.0f;

void GrillController::fields(FieldVisitor& f) {
    f("isOn", isOn);
    f("isEmpty", isEmpty);
    f("isWarm", isWarm);
    f("isOverburned", isOverburned);
    f("frySfx", frySfx);
    f("readySfx", readySfx);
    f("overburnSfx", overburnSfx);
    f("lightGO", lightGO);
    f("statusMat", statusMat);
}

void GrillController::validate(Validation& v) {
    if (statusMat.size() < 3)
        v.fail("statusMat", "needs 3 light looks (idle, ready, burnt), has " + std::to_string(statusMat.size()));
    // Runs for a short list too, so empty entries are reported beside the wrong length.
    for (size_t i = 0; i < statusMat.size(); ++i)
        if (!statusMat[i]) v.fail("statusMat", "entry " + std::to_string(i) + " names no material");
    if (!lightGO || !lightGO->get<Renderer>()) v.fail("lightGO", "must name an object with a Renderer");
    if (!gameObject().get<AudioSource>()) v.fail("frySfx", "the grill's object needs an AudioSource to play it");
    if (!dropTargetPicture(gameObject()))
        v.failObject(
            "the grill greys while a raw item is held over it: it needs a Renderer, on its object or on a child");
}

void GrillController::start() {
    gameObject().reserveChildren(1);  // the item it cooks
    showLight(0);
}

void GrillController::update() {
    // Ready is tested first and wins if both flags are set.
    if (isWarm)
        showLight(1);
    else if (isOverburned)
        showLight(2);
    else
        showLight(0);
}

void GrillController::showLight(size_t index) {
    // With too few looks the light keeps its present material.
    if (index >= statusMat.size()) return;
    GameObject* light = lightGO.get();
    Renderer* r = light ? light->get<Renderer>() : nullptr;
    // update() asks every frame, so the material is set only when it differs.
    if (r && r->sharedMaterial != statusMat[index]) r->setSharedMaterial(statusMat[index]);
}

void GrillController::playSfx(ClipRef _sfx) { playIfIdle(gameObject().get<AudioSource>(), _sfx); }

SH_REGISTER_COMPONENT(GrillController);
// The durations are static, one pair for every grill, so they are registered apart from the
// per-object fields.
SH_REGISTER_SHARED(GrillController, [](FieldVisitor& f) {
    f("grillTimer", GrillController::grillTimer);
    f("grillKeepWarmTimer", GrillController::grillKeepWarmTimer);
});

}  // namespace sh
