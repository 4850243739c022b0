// Sounds of the kitchen counter: ingredients, the grill, the fryer, the drinks and the bin.
#pragma once

#include "signal.h"

namespace sfx {

Signal pickSound();    // 0.12 s soft pop
Signal frySound();     // 1.2 s sizzle, loops seamlessly
Signal readySound();   // 0.4 s bright two-note ding
Signal burnSound();    // 0.8 s low hiss and a descending buzz
Signal trashSound();   // 0.5 s thud and rattle
Signal deleteSound();  // 0.3 s descending blip
Signal servedSound();  // 0.7 s happy rising arpeggio
Signal wrongSound();   // 0.5 s low double buzz
Signal pourSound();    // 1.5 s liquid pouring, the glass filling up
Signal doorSound();    // 0.4 s bin lid clank
Signal puffSound();    // 0.35 s soft breathy whoosh: an item gone up in smoke
Signal bounceSound();  // 0.3 s springy rising "boing": an item handed back

}  // namespace sfx
