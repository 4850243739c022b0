// A tiny sequencer for seamless music loops: notes placed in beats, voices rendered per note and
// summed with their tails wrapped round the loop. Note lists come from short text phrases and
// step patterns, so a tune recipe reads like a lead sheet.
#pragma once

#include "signal.h"
#include "voices.h"

#include <string_view>
#include <vector>

namespace sfx {

struct Note {
    double beat;    // onset, from the loop's start
    double length;  // beats the key is held
    int midi;       // 60 is middle C
    float velocity;
};

struct Track {
    Voice voice;
    std::vector<Note> notes;
    float gain;
};

struct Song {
    double bpm;
    int beats;     // the loop is exactly this many beats long
    double swing;  // 0 straight; 1/3 moves every off-beat eighth to the triplet position
    std::vector<Track> tracks;
};

double midiToHz(double midi);
// "C4" is 60; sharps as "F#4", flats as "Bb3". Throws std::invalid_argument naming the text.
int noteNumber(std::string_view name);

double pitchOf(std::string_view name);  // "A4" -> 440 Hz

// Space-separated note names, e.g. a chord voicing "A3 C4 E4".
std::vector<int> noteNumbers(std::string_view names);

// Space-separated "NOTE:BEATS" tokens played one after another from startBeat; "r:BEATS" rests.
// Each note is held for `gate` of its slot, leaving a small breath before the next.
// Throws std::invalid_argument naming the token that does not read.
std::vector<Note> phrase(std::string_view text, double startBeat, float velocity, double gate = 0.85);

// One step per character, stepBeats apart, repeated until totalBeats: 'X' accent, 'x' normal,
// 'o' ghost, '.' silent.
std::vector<Note> steps(std::string_view pattern, double stepBeats, double totalBeats, int midi, float velocity);

Signal renderLoop(const Song& song);

}  // namespace sfx
