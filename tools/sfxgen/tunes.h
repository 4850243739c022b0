// The three music loops. Each returns a loop of a whole number of beats whose end runs straight
// into its start.
#pragma once

#include "signal.h"

namespace sfx {

Signal musicMenu();  // 120 bpm, 32 beats (16 s), C major, light swing
Signal musicGame();  // 128 bpm, 32 beats (15 s), G major, straight and busier
Signal musicShop();  // 80 bpm, 16 beats (12 s), F major sevenths, relaxed swing

}  // namespace sfx
