#include "bot/bot_pace.h"

#include <algorithm>
#include <cmath>

namespace sh::bot {

// Where the figures come from (the starting points, kept):
//   reading and decision  choice reaction time grows with the choices in view (Hick 1952,
//              Hyman 1953); a simple perceive-decide-act cycle is 0.24 s on average and
//              a routine mental step about 1.35 s (Card, Moran and Newell 1983, the Model
//              Human Processor and the keystroke-level model). A practised player reads
//              a short order in under half a second, a first-timer in well over a second.
//   movement   Fitts 1954 in the Shannon form of MacKenzie 1992; finger pointing on a touch
//              screen fits it with intercepts near 0.1-0.2 s and slopes of 0.1-0.2 s/bit
//              (Bi, Li and Zhai 2013, "FFitts law"; Sears and Shneiderman 1991). The path
//              is the minimum-jerk profile of a reaching hand (Flash and Hogan 1985).
//   slips      touch targets are missed at rates of 1-5 % near the size of a fingertip
//              (Parhi, Karlson and Bederson 2006; Holz and Baudisch 2010 on the offset
//              between where a finger is meant and where it lands).
//   attention  working memory holds a few items (Cowan 2001); a beginner follows one order.
std::optional<Pace> paceNamed(std::string_view name) {
    if (name == "novice") return Pace{1.6f, 0.5f, 0.15f, 0.20f, 0.04f, 1, false};
    if (name == "casual") return Pace{0.9f, 0.3f, 0.15f, 0.15f, 0.02f, 2, false};
    if (name == "expert") return Pace{0.45f, 0.15f, 0.15f, 0.10f, 0.005f, 0, true};
    return std::nullopt;
}

float fittsSeconds(const Pace& p, float distance, float width) {
    const float w = std::max(width, 1e-3f);
    return p.fittsA + p.fittsB * std::log2(std::max(distance, 0.0f) / w + 1.0f);
}

PaceRandom::PaceRandom(uint64_t seed) : s_(seed ^ 0x9E3779B97F4A7C15ull) {}

// splitmix64: a small generator with a full period, the same on every platform.
float PaceRandom::value() {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

int framesFor(float seconds) { return std::max(1, static_cast<int>(std::lround(seconds * 50.0f))); }

}  // namespace sh::bot
