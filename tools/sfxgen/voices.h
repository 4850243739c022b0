// Instrument voices shared by the tunes and the musical effects. A voice renders one note:
// `seconds` is how long the key is held; the returned signal also holds the release tail.
// Drum voices take the note's pitch as their tuning (kick body, snare tone, hat brightness).
#pragma once

#include "signal.h"

namespace sfx {

using Voice = Signal (*)(double hz, double seconds, float velocity);

Signal bassVoice(double hz, double seconds, float velocity);        // plucked FM bass
Signal keysVoice(double hz, double seconds, float velocity);        // FM electric piano
Signal leadVoice(double hz, double seconds, float velocity);        // soft reed, delayed vibrato
Signal brightLeadVoice(double hz, double seconds, float velocity);  // filtered square, snappy
Signal vibesVoice(double hz, double seconds, float velocity);       // struck bar with tremolo
Signal brassVoice(double hz, double seconds, float velocity);       // saw pair, opening filter
Signal glockVoice(double hz, double seconds, float velocity);       // small bright bell bar
Signal kickVoice(double hz, double seconds, float velocity);
Signal snareVoice(double hz, double seconds, float velocity);  // soft, brush-like
Signal hatVoice(double hz, double seconds, float velocity);

}  // namespace sfx
