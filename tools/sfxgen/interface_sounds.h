// Sounds of the counter's front: rewards, the till, the clock, results and the menus.
#pragma once

#include "signal.h"

namespace sfx {

Signal somethingGoodSound();  // 0.35 s sparkle
Signal checkoutSound();       // 0.6 s cash-register ka-ching
Signal timeUpSound();         // 0.8 s alarm-clock ring
Signal winSound();            // 1.6 s fanfare
Signal loseSound();           // 1.4 s sad descending trombone
Signal tapSound();            // 0.08 s click
Signal slideSound();          // 0.35 s whoosh
Signal coinSound();           // 0.3 s coin clink
Signal buySound();            // 0.5 s purchase chime

}  // namespace sfx
