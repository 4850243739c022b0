/*
 * Handles drops that achieve nothing: the item either vanishes in a puff or glides back to where
 * it came from. letGoOfNothing() chooses between the two by asking the tap hand, and flyHome() is
 * a routine that moves the item over several frames. refusingCustomer() separately finds a nearby
 * customer who has no open side request.
 */
#include "kitchen/wasted_move.h"

#include <algorithm>
#include <cmath>

#include "customers/customer_controller.h"
#include "kitchen/tap_hand.h"
#include "platform/engine/engine.h"

namespace sh {

namespace {
constexpr const char* kPuffTemplate = "Puff";
constexpr const char* kBounceTemplate = "BounceSound";
constexpr float kFlightSeconds = 0.25f;
constexpr float kBounceSeconds = 0.45f;
constexpr float kBounceHeight = 1.2f;
constexpr float kSideReach = 2.0f;  // as far as a customer looks for a side item

// The feedback objects are the game's data; without them the move still happens, silently.
void spawn(Engine& e, const char* name, const Vec3& at) {
    Template* t = nullptr;
    try {
        t = e.assets().getTemplate(name);
    } catch (const DataError& err) {
        e.log().warning(err.what());
        // Returning here keeps a null template from being instantiated when the lookup throws.
        return;
    }
    e.instantiate(TemplateRef{t}, at, Vec3(0));
}
}  // namespace

void puffAway(Engine& e, GameObject& item) {
    // Copied before the item is destroyed; the puff uses its x and y but a fixed depth.
    const Vec3 p = item.position();
    spawn(e, kPuffTemplate, Vec3(p.x, p.y, -0.6f));
    e.destroy(&item);
}

void letGoOfNothing(Component& mover, const Vec3& home) {
    // True only in the frame a tap lets the item go, so this must be called in the release frame
    // itself.
    if (TapHand::putsBack()) {
        mover.setEnabled(false);  // the flight alone moves it now
        mover.startRoutine(flyHome(mover, home, false, true));
        return;
    }
    puffAway(mover.engine(), mover.gameObject());
}

// home is taken by value because the routine outlives the call that started it; mover is a
// reference and must last until the flight ends.
Routine flyHome(Component& mover, Vec3 home, bool bounce, bool vanish) {
    GameObject& item = mover.gameObject();
    if (bounce) spawn(mover.engine(), kBounceTemplate, item.position());
    const Vec3 from = item.position();
    const float secs = bounce ? kBounceSeconds : kFlightSeconds;
    for (float t = 0; t < secs; t += mover.engine().time().deltaTime()) {
        const float u = std::clamp(t / secs, 0.0f, 1.0f);
        // Eases in and out: u = 0.25 gives 0.156 of the way, u = 0.5 gives half.
        const float w = u * u * (3 - 2 * u);
        Vec3 p = from + (home - from) * w;
        // The arc adds nothing at either end and the full 1.2 at u = 0.5.
        if (bounce) p.y += kBounceHeight * std::sin(3.14159265f * u);
        item.setPosition(p);
        co_await mover.nextFrame();
    }
    // The loop stops before u reaches 1, so the exact end point is set here.
    item.setPosition(home);
    if (vanish) mover.engine().destroy(&item);
}

CustomerController* refusingCustomer(Engine& e, const GameObject& item) {
    CustomerController* found = nullptr;
    e.world().forEachWithTag("customer", [&](GameObject& o) {
        auto* c = o.get<CustomerController>();
        if (!c || !c->acceptsItems()) return;
        if (c->customerSideReq != -1 && !c->sideRequestIsFulfilled) return;  // it wants one: not a refusal
        float d = distance(o.position(), item.position());
        // The nearer of body and bubble counts: 2.5 and 1.5 give 1.5, which is within reach. If
        // several customers qualify, the last one visited is returned.
        if (GameObject* bubble = c->requestBubble.get()) d = std::min(d, distance(bubble->position(), item.position()));
        if (d < kSideReach) found = c;
    });
    return found;
}

}  // namespace sh
