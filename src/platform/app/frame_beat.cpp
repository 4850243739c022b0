/*
 * Picks the display frames to draw by comparing each frame's time with the next beat, then moving
 * that beat on.
 */
#include "platform/app/frame_beat.h"

#include <algorithm>

namespace sh {

bool FrameBeat::due(double nowMs, int fps) {
    if (fps <= 0) {
        // Forgets the beat, so a later limit starts afresh from its own first frame.
        started_ = false;
        return true;
    }
    const double period = 1000.0 / fps;
    if (!started_) {
        started_ = true;
        nextMs_ = nowMs + period;
        return true;
    }
    if (nowMs < nextMs_ - kSlackMs) return false;
    // At 50 fps the period is 20 ms. With the beat at 100, a frame at 97 is drawn and the next
    // beat is 120, not 117; a late frame at 300 moves it to 300, so missed beats are not made up.
    nextMs_ = std::max(nextMs_ + period, nowMs);
    return true;
}

}  // namespace sh
