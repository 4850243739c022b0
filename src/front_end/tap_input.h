#pragma once
// The tap of this frame for the 3D buttons of the career map, the 3D shop and
// the back button. A tap is taken when the first touch ends (or, for the back
// button, when it begins); without touches, when the primary mouse button is
// released (or pressed).
#include "platform/core/types.h"
#include "platform/input/input.h"

namespace sh {

enum class TapMoment { Lift, TouchDown };

// The tap point in screen pixels, false when there is no tap in this frame.
inline bool tapPoint(const Input& in, TapMoment moment, Vec2& out) {
    const TouchPhase wanted = moment == TapMoment::Lift ? TouchPhase::Ended : TouchPhase::Began;
    if (in.touchCount() > 0 && in.touchPhase() == wanted) {
        out = in.touchPosition();
        return true;
    }
    if (moment == TapMoment::Lift ? in.mouseWentUp() : in.mouseWentDown()) {
        out = in.mousePosition();
        return true;
    }
    return false;
}

}  // namespace sh
