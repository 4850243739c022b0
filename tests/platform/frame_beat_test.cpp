// The web build's frame beat: on displays of every common rate the game draws as many frames a
// second as it asks for, however late each frame's work starts (the display frames' own times
// decide), with a little jitter, and a stall starts the beat again instead of rushing.
#include <gtest/gtest.h>

#include "platform/app/frame_beat.h"

namespace sh {
namespace {

// Frames drawn in `seconds` of display frames at `hz`, each frame's time off by up to
// `jitterMs` (a fixed pattern), from `start`.
int drawn(FrameBeat& beat, double hz, int fps, double seconds, double jitterMs = 0, double start = 0) {
    int n = 0;
    const int frames = static_cast<int>(seconds * hz);
    for (int i = 0; i < frames; ++i) {
        const double wobble = jitterMs * ((i * 7919) % 11 - 5) / 5.0;
        if (beat.due(start + i * 1000.0 / hz + wobble, fps)) ++n;
    }
    return n;
}

TEST(FrameBeat, DrawsTheGamesRateOnEveryDisplay) {
    struct Case {
        double hz;
        int fps, perSecond;  // what is drawn a second
    };
    const Case cases[] = {
        {60, 50, 50},  {60, 60, 60},  {60, 30, 30},  {60, -1, 60},                // -1: the display's own rate
        {120, 50, 50}, {120, 60, 60}, {144, 50, 50}, {90, 50, 50}, {50, 60, 50},  // a display slower than asked
    };
    for (const Case& c : cases)
        for (const double jitter : {0.0, 2.0}) {
            FrameBeat beat;
            const int n = drawn(beat, c.hz, c.fps, 10, jitter);
            EXPECT_NEAR(n, c.perSecond * 10, 2) << c.hz << " Hz, " << c.fps << " asked, jitter " << jitter << " ms";
        }
}

TEST(FrameBeat, AStallStartsTheBeatAgain) {
    FrameBeat beat;
    drawn(beat, 60, 50, 1);
    // Half a second without display frames (a hidden page), then the next is drawn at once and
    // the beat goes on at 50, never one draw more than the display frames.
    EXPECT_TRUE(beat.due(1500, 50));
    EXPECT_NEAR(drawn(beat, 60, 50, 2, 0, 1500 + 1000.0 / 60), 100, 2);
}

}  // namespace
}  // namespace sh
