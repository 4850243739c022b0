#pragma once
// How fast the bot plays when it plays as a person would (--bot-pace), and the
// figures behind it. At the machine's pace (no --bot-pace) none of this is used.
//   reading    the time to take in an order before its first step
//   decision   the time to choose each step
//   movement   Fitts' law, MT = a + b * log2(D / W + 1), for the finger in the
//              air to where it lands and again for each drag
//   slips      a drag released off its target now and then
//   attention  how many orders it keeps in mind at once (0: every seated one)
//   candy      whether it hands a customer a candy when patience runs low
#include <cstdint>
#include <optional>
#include <string_view>

namespace sh::bot {

struct Pace {
    float readingS = 0;
    float decisionS = 0;
    float fittsA = 0.15f;  // seconds
    float fittsB = 0;      // seconds per bit
    float slipChance = 0;  // per release
    int attention = 0;     // orders kept in mind; 0 for all
    bool usesCandy = false;
};

// The pace of a name given to --bot-pace; none for an unknown name.
std::optional<Pace> paceNamed(std::string_view name);

// Seconds to move D across onto a target W wide (both in the same units).
float fittsSeconds(const Pace& p, float distance, float width);

// The bot's own seeded numbers (from --seed), apart from the game's, so that its
// slips leave the game's own random numbers as they would be.
class PaceRandom {
public:
    explicit PaceRandom(uint64_t seed);
    float value();  // uniform in [0, 1)

private:
    uint64_t s_;
};

// Frames of the 50-per-second frame clock that `seconds` takes, at least one.
int framesFor(float seconds);

}  // namespace sh::bot
