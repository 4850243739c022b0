/*
 * Passes a component's state changes and timed work on to the world and the services. Enabling
 * goes to World, while invoke looks an operation up by name, wraps it in a routine that waits, and
 * hands that to startRoutine.
 */
#include "platform/core/component.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace sh {

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Before awake, or while the object is inactive, only the flag changes and World is not told.
    if (!awoken_ || !object_->activeInHierarchy()) return;
    if (on)
        object_->world().enableComponent(*this);
    else
        object_->world().disableComponent(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

void Component::startRoutine(Routine r) { services_->addRoutine(*this, std::move(r)); }

FrameWait Component::nextFrame() const { return FrameWait{services_->frameCount() + 1}; }

TimeWait Component::seconds(float s) const {
    const int64_t us = static_cast<int64_t>(std::llround(static_cast<double>(s) * 1e6));
    return TimeWait{services_->time().gameMicros() + us};
}

namespace {
Routine delayedCall(Component& self, std::function<void()> fn, float delay) {
    co_await self.seconds(delay);
    fn();
}
}  // namespace

void Component::invoke(const std::string& method, float delay) {
    MethodTable table;
    methods(table);
    const std::function<void()>* fn = table.find(method);
    if (!fn) {
        services_->log().error(std::string(typeName()) + " has no operation \"" + method + "\" to call");
        return;
    }
    // The routine's parameter holds its own copy of the function, because table is destroyed when
    // this call returns.
    startRoutine(delayedCall(*this, *fn, delay));
}

}  // namespace sh
