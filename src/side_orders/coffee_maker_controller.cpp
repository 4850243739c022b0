/*
 * Displays the state of the coffee machine and does no processing itself. SideRequestMover sets
 * isOn, isEmpty and progress while its routine runs, and update redraws the light, pouring object,
 * bar and label from them each frame. Most setters are called only on a change.
 */
#include "side_orders/coffee_maker_controller.h"

#include <algorithm>

#include "kitchen/station_rules.h"
#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "platform/render/render.h"

namespace sh {

// SideRequestMover divides frame time by this, so it must stay above 0. At 5 seconds, a frame of
// 0.05 s adds 0.01 to progress.
float CoffeeMakerController::processTimer = 5.0f;

void CoffeeMakerController::fields(FieldVisitor& f) {
    f("isOn", isOn);
    f("isEmpty", isEmpty);
    f("processSfx", processSfx);
    f("lightGO", lightGO);
    f("pourGO", pourGO);
    f("statusMat", statusMat);
    f("progress", progress);
    f("progressBar", progressBar);
    f("progressFill", progressFill);
    f("statusLabel", statusLabel);
}

// The two looks are indexed by show: 0 for idle, 1 for working.
void CoffeeMakerController::validate(Validation& v) {
    if (statusMat.size() != 2)
        v.fail("statusMat", "needs 2 looks (idle, working), not " + std::to_string(statusMat.size()));
    if (!lightGO)
        v.fail("lightGO", "names no status light");
    else if (!lightGO->get<Renderer>())
        v.fail("lightGO", "the status light \"" + lightGO->path() + "\" has no Renderer");
    if (!pourGO) v.fail("pourGO", "names no pouring object");
    if (gameObject().tag() != "coffeeMaker") v.fail("tag", "the coffee maker is tagged \"coffeeMaker\"");
    if (!dropTargetPicture(gameObject()))
        v.failObject(
            "the coffee maker greys while a raw item is held over it: it needs a Renderer, on its object or on a "
            "child");
    if (!get<AudioSource>()) v.fail("processSfx", "the coffee maker needs an AudioSource to play it");
}

void CoffeeMakerController::start() {
    gameObject().reserveChildren(1);  // the item it makes
    show(false);
}

void CoffeeMakerController::update() { show(isOn); }

void CoffeeMakerController::show(bool working) {
    const size_t look = working ? 1 : 0;
    // The same material is set again when the renderer has its own copy, because that copy would
    // otherwise keep hiding the shared look.
    if (GameObject* light = lightGO.get(); light && look < statusMat.size())
        if (Renderer* r = light->get<Renderer>(); r && (r->sharedMaterial != statusMat[look] || r->hasOwnMaterial()))
            r->setSharedMaterial(statusMat[look]);
    if (GameObject* pour = pourGO.get(); pour && pour->activeSelf() != working) pour->setActive(working);
    showProgress(working);
}

void CoffeeMakerController::showProgress(bool working) {
    if (GameObject* bar = progressBar.get(); bar && bar->activeSelf() != working) bar->setActive(working);
    // Skipped while idle, so the fill keeps its last size until the next item.
    if (GameObject* fill = progressFill.get(); fill && working) {
        // The fill grows from the bar's left end.
        const float p = std::clamp(progress, 0.0f, 1.0f);
        // Scaling works around the centre, so the fill is also shifted. For a fill one unit wide,
        // p = 0.25 gives x = -0.375, which spans -0.5 to -0.25 and keeps the left end fixed.
        Vec3 s = fill->localScale();
        s.x = p;
        fill->setLocalScale(s);
        Vec3 at = fill->localPosition();
        at.x = (p - 1.0f) * 0.5f;
        fill->setLocalPosition(at);
    }
    if (TextMesh* label = statusLabel.component()) {
        static const std::string kNone;
        // Off but not empty means a finished item is waiting; freeMachine sets isEmpty and so
        // clears the text.
        const std::string& text = !working && !isEmpty ? engine().texts().text("game.coffeeReady") : kNone;
        if (label->text != text) label->setText(text);
    }
}

// Called by SideRequestMover as an item starts processing.
void CoffeeMakerController::playSfx() { playIfIdle(get<AudioSource>(), processSfx); }

SH_REGISTER_COMPONENT(CoffeeMakerController);
SH_REGISTER_SHARED(CoffeeMakerController,
                   [](FieldVisitor& f) { f("processTimer", CoffeeMakerController::processTimer); });

}  // namespace sh
