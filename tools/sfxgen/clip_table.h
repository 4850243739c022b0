// Every clip the game ships, with how each is finished before it is written.
#pragma once

#include "signal.h"

#include <span>
#include <string_view>

namespace sfx {

// Peak level every clip is normalised to: headroom for the mixer, never a clipped sample.
inline constexpr double kPeakDb = -3.0;

struct Clip {
    std::string_view name;  // written as NAME.wav
    Signal (*render)();
    bool loops;             // loops are left unfaded: their end runs into their start
    double fadeOutSeconds;  // one-shots only: how long the last part rings down
};

std::span<const Clip> allClips();

// Renders, fades (one-shots) or centres (loops), and normalises the clip to kPeakDb.
Signal finishedClip(const Clip& clip);

}  // namespace sfx
