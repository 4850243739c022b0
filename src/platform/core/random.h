#pragma once
// The one seeded random generator (--seed). Its results depend only on the
// seed and the call sequence, on every platform.
#include <cstdint>

namespace sh {

class Random {
public:
    explicit Random(uint64_t seed = 0) { reseed(seed); }
    void reseed(uint64_t seed);
    // Uniform from lo up to but not including hi; lo when the range is empty.
    int range(int lo, int hi);
    // Uniform from 0 to 1, both included.
    float value();

private:
    uint64_t next();
    uint64_t s_[4];
};

}  // namespace sh
