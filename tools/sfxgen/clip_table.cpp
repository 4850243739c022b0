/*
 * Pairs each clip name with the function that renders it and the way its ends are treated.
 * allClips() exposes the table, and finishedClip() turns one entry into samples ready to write,
 * choosing the treatment by the loop flag.
 */
#include "clip_table.h"

#include "interface_sounds.h"
#include "kitchen_sounds.h"
#include "tunes.h"

#include <array>

namespace sfx {

namespace {

// Short enough to keep every transient, long enough that a clip never starts on a step.
constexpr double kFadeInSeconds = 0.0005;

// The size must match the rows: with too few, the remaining entries would hold a null render
// function. Looping rows give 0.0 because their fade-out is never read.
constexpr std::array<Clip, 24> kClips{{
    {"pick", pickSound, false, 0.02},
    {"fry", frySound, true, 0.0},
    {"ready", readySound, false, 0.12},
    {"burn", burnSound, false, 0.08},
    {"trash", trashSound, false, 0.05},
    {"delete", deleteSound, false, 0.03},
    {"served", servedSound, false, 0.12},
    {"wrong", wrongSound, false, 0.03},
    {"something_good", somethingGoodSound, false, 0.08},
    {"checkout", checkoutSound, false, 0.12},
    {"time_up", timeUpSound, false, 0.05},
    {"win", winSound, false, 0.1},
    {"lose", loseSound, false, 0.05},
    {"tap", tapSound, false, 0.01},
    {"slide", slideSound, false, 0.02},
    {"coin", coinSound, false, 0.05},
    {"buy", buySound, false, 0.1},
    {"pour", pourSound, false, 0.25},
    {"door", doorSound, false, 0.06},
    {"puff", puffSound, false, 0.05},
    {"bounce", bounceSound, false, 0.05},
    {"music_menu", musicMenu, true, 0.0},
    {"music_game", musicGame, true, 0.0},
    {"music_shop", musicShop, true, 0.0},
}};

}  // namespace

std::span<const Clip> allClips() { return kClips; }

Signal finishedClip(const Clip& clip) {
    Signal signal = clip.render();
    if (clip.loops)
        removeMean(signal);
    else
        fadeEdges(signal, kFadeInSeconds, clip.fadeOutSeconds);
    // Comes last, since fading or shifting the signal can change its peak.
    normalisePeak(signal, kPeakDb);
    return signal;
}

}  // namespace sfx
