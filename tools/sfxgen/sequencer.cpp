/*
 * Turns short text into timed notes and renders them as a seamless loop. Phrases and step patterns
 * become lists of notes placed in beats; the renderer converts beats to seconds at the song's
 * tempo, calls a track's voice once per note and sums the results, wrapping tails round the end. A
 * note name or beat length that does not read throws while the lists are built, not in the
 * renderer.
 */
#include "sequencer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace sfx {

namespace {

// Semitones above C in the same octave. Only capitals match, and -1 can mark failure because no
// letter maps to it.
int letterOffset(char letter) {
    switch (letter) {
        case 'C': return 0;
        case 'D': return 2;
        case 'E': return 4;
        case 'F': return 5;
        case 'G': return 7;
        case 'A': return 9;
        case 'B': return 11;
        default: return -1;
    }
}

double parseBeats(std::string_view text, std::string_view token) {
    // from_chars for doubles is locale-free, so "0.5" reads the same everywhere.
    double beats = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), beats);
    // The whole text must be used up, so '1x' throws, as do empty text, zero and negative lengths.
    if (error != std::errc() || end != text.data() + text.size() || beats <= 0.0)
        throw std::invalid_argument("phrase token '" + std::string(token) + "': bad length in beats");
    return beats;
}

template <typename Visit>
void forEachToken(std::string_view text, Visit visit) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t begin = text.find_first_not_of(' ', at);
        if (begin == std::string_view::npos) return;
        // For the last token find returns npos, and min turns that into the end of the text.
        const std::size_t end = std::min(text.find(' ', begin), text.size());
        visit(text.substr(begin, end - begin));
        at = end;
    }
}

double swungBeat(double beat, double swing) {
    const double whole = std::floor(beat);
    // The tolerance absorbs rounding from summed beat lengths. With swing 1/3, beat 2.5 moves to
    // about 2.667, while 2.25 stays put.
    const bool offBeatEighth = std::fabs(beat - whole - 0.5) < 1e-9;
    return offBeatEighth ? beat + swing * 0.5 : beat;
}

}  // namespace

double midiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

int noteNumber(std::string_view name) {
    const auto fail = [&] { return std::invalid_argument("note name '" + std::string(name) + "' does not read"); };
    if (name.size() < 2) throw fail();
    int semitone = letterOffset(name[0]);
    if (semitone < 0) throw fail();
    std::size_t at = 1;
    if (name[at] == '#' || name[at] == 'b') {
        semitone += name[at] == '#' ? 1 : -1;
        ++at;
    }
    int octave = 0;
    const auto [end, error] = std::from_chars(name.data() + at, name.data() + name.size(), octave);
    if (error != std::errc() || end != name.data() + name.size() || octave < 0 || octave > 9) throw fail();
    // For Bb3, B is 11, the flat makes it 10, and 12 * 4 + 10 = 58. A flat on C gives -1, so Cb4
    // lands on 59, the same key as B3.
    return 12 * (octave + 1) + semitone;
}

double pitchOf(std::string_view name) { return midiToHz(noteNumber(name)); }

std::vector<Note> phrase(std::string_view text, double startBeat, float velocity, double gate) {
    std::vector<Note> notes;
    double beat = startBeat;
    forEachToken(text, [&](std::string_view token) {
        const std::size_t colon = token.find(':');
        if (colon == std::string_view::npos)
            throw std::invalid_argument("phrase token '" + std::string(token) + "' has no ':BEATS'");
        const double beats = parseBeats(token.substr(colon + 1), token);
        const std::string_view pitch = token.substr(0, colon);
        // A rest adds no note but still takes up its beats. The gate shortens the held length, not
        // the slot: at 0.85, "C4:1 E4:1" holds C4 for 0.85 and starts E4 a full beat later.
        if (pitch != "r") notes.push_back({beat, beats * gate, noteNumber(pitch), velocity});
        beat += beats;
    });
    return notes;
}

std::vector<int> noteNumbers(std::string_view names) {
    std::vector<int> numbers;
    forEachToken(names, [&](std::string_view name) { numbers.push_back(noteNumber(name)); });
    return numbers;
}

std::vector<Note> steps(std::string_view pattern, double stepBeats, double totalBeats, int midi, float velocity) {
    std::vector<Note> notes;
    // An empty pattern would make the modulo below divide by zero.
    if (pattern.empty()) return notes;
    // Rounding keeps a quotient that falls just short of a whole number from losing the last step;
    // 4 beats at 0.25 make 16.
    const auto count = static_cast<std::size_t>(std::llround(totalBeats / stepBeats));
    for (std::size_t i = 0; i < count; ++i) {
        const char step = pattern[i % pattern.size()];
        const float level = step == 'X' ? 1.0f : step == 'x' ? 0.7f : step == 'o' ? 0.35f : 0.0f;
        if (level > 0.0f) notes.push_back({static_cast<double>(i) * stepBeats, stepBeats, midi, velocity * level});
    }
    return notes;
}

Signal renderLoop(const Song& song) {
    const double secondsPerBeat = 60.0 / song.bpm;
    Signal loop(framesFor(song.beats * secondsPerBeat), 0.0f);
    for (const Track& track : song.tracks) {
        for (const Note& note : track.notes) {
            // Swing moves only the onset; the held length stays as written.
            const double onset = swungBeat(note.beat, song.swing) * secondsPerBeat;
            const Signal voice = track.voice(midiToHz(note.midi), note.length * secondsPerBeat, note.velocity);
            mixWrapped(loop, voice, framesFor(onset), track.gain);
        }
    }
    return loop;
}

}  // namespace sfx
