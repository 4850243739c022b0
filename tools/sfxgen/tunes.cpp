/*
 * Composes three looping pieces as data and hands each to renderLoop. A tune writes its harmony
 * once as a list of bars, from which bassLine and comping derive the bass and keys tracks, while
 * the melody and drum patterns are spelled out as text. All positions and lengths are in beats,
 * with 4 beats to a bar, so the bars, the melody, the drum length and the beat count in Song have
 * to agree whenever one of them changes.
 */
#include "tunes.h"

#include "sequencer.h"

#include <span>
#include <string_view>
#include <vector>

namespace sfx {

namespace {

// Steers the bass alone. The keys play the voicing exactly as written, so a bar whose quality
// changes needs its voicing changed to match.
enum class Quality { Major, Minor, Dominant7, Major7, Minor7 };

// One bar of harmony: the bass root and the chord the keys play.
struct Bar {
    int root;
    Quality quality;
    std::vector<int> voicing;
};

Bar bar(std::string_view root, Quality quality, std::string_view voicing) {
    return {noteNumber(root), quality, noteNumbers(voicing)};
}

// Chord tones the bass walks over: root, third, fifth, then sixth or seventh; index 4 is the octave.
int bassInterval(Quality quality, int index) {
    // An index must lie in 0 to 4, as nothing here checks it. Minor and Minor7 can share a table
    // because the minor row already has the flat seventh, 10, in fourth place.
    static constexpr int major[] = {0, 4, 7, 9, 12};
    static constexpr int minor[] = {0, 3, 7, 10, 12};
    static constexpr int dominant[] = {0, 4, 7, 10, 12};
    static constexpr int majorSeventh[] = {0, 4, 7, 11, 12};
    switch (quality) {
        case Quality::Major: return major[index];
        case Quality::Minor:
        case Quality::Minor7: return minor[index];
        case Quality::Dominant7: return dominant[index];
        case Quality::Major7: return majorSeventh[index];
    }
    return 0;
}

// The pattern lists chord-tone indices for one 4-beat bar, one per step; -1 rests.
std::vector<Note> bassLine(std::span<const Bar> bars, std::span<const int> pattern, double stepBeats, double holdBeats,
                           float velocity) {
    std::vector<Note> notes;
    for (std::size_t b = 0; b < bars.size(); ++b) {
        for (std::size_t s = 0; s < pattern.size(); ++s) {
            if (pattern[s] < 0) continue;
            // Steps count from the start of their own bar, so pattern length times stepBeats
            // should come to 4. In the menu tune, bar 1 at step 2 lands on beat 4 + 2 = 6, and
            // index 2 over A2 minor adds 7 semitones, giving E3.
            const double beat = 4.0 * static_cast<double>(b) + stepBeats * static_cast<double>(s);
            const int midi = bars[b].root + bassInterval(bars[b].quality, pattern[s]);
            // The first step of the bar is accented: 0.9 stays 0.9 there and drops to 0.765 on the
            // others. A pattern that opens with a rest has no accented note.
            notes.push_back({beat, holdBeats, midi, s == 0 ? velocity : 0.85f * velocity});
        }
    }
    return notes;
}

// The keys strike every chord tone at each of `hits` (beats within the bar).
std::vector<Note> comping(std::span<const Bar> bars, std::span<const double> hits, double holdBeats, float velocity) {
    std::vector<Note> notes;
    // A chord becomes several notes sharing one beat, length and velocity. The menu tune has seven
    // three-note bars and one four-note bar, struck twice each, which makes 50 notes.
    for (std::size_t b = 0; b < bars.size(); ++b)
        for (double hit : hits)
            for (int midi : bars[b].voicing)
                notes.push_back({4.0 * static_cast<double>(b) + hit, holdBeats, midi, velocity});
    return notes;
}

}  // namespace

Signal musicMenu() {
    // Eight bars of 4 beats fill the 32 beats given to Song. The closing G dominant seventh pulls
    // back to the C major of the first bar, which carries the harmony over the loop join.
    const std::vector<Bar> bars{
        bar("C3", Quality::Major, "C4 E4 G4"), bar("A2", Quality::Minor, "A3 C4 E4"),
        bar("F2", Quality::Major, "A3 C4 F4"), bar("G2", Quality::Major, "B3 D4 G4"),
        bar("C3", Quality::Major, "C4 E4 G4"), bar("A2", Quality::Minor, "A3 C4 E4"),
        bar("D3", Quality::Minor, "A3 D4 F4"), bar("G2", Quality::Dominant7, "B3 D4 F4 G4"),
    };
    const int walk[] = {0, 1, 2, 3};
    const double backbeat[] = {1.0, 3.0};
    // Each quoted line is one bar, and its lengths add up to 4 beats. Changing one length shifts
    // every later note against the chords.
    const auto melody = phrase(
        "E5:0.5 G5:0.5 C6:1 B5:0.5 A5:0.5 G5:1 "
        "A5:0.5 C6:0.5 E6:1 D6:0.5 C6:0.5 A5:1 "
        "F5:0.5 A5:0.5 C6:1 A5:0.5 F5:0.5 A5:1 "
        "G5:1.5 F5:0.5 E5:0.5 D5:0.5 B4:1 "
        "E5:0.5 G5:0.5 C6:1 E6:1 D6:0.5 C6:0.5 "
        "C6:0.5 B5:0.5 A5:1 E5:1 A5:1 "
        "F5:0.5 E5:0.5 D5:0.5 F5:0.5 A5:1 G5:1 "
        "G5:1 F5:0.5 D5:0.5 B4:1 D5:1",
        0.0, 0.8f);
    // Kick and keys alternate: the kick pattern marks beats 0 and 2 of the bar, the snare and the
    // keys beats 1 and 3. The bass holds 0.8 of each 1-beat step, leaving a gap between notes.
    const Song song{120.0,
                    32,
                    0.2,
                    {
                        {bassVoice, bassLine(bars, walk, 1.0, 0.8, 0.9f), 0.5f},
                        {keysVoice, comping(bars, backbeat, 0.6, 0.6f), 0.16f},
                        {leadVoice, melody, 0.42f},
                        {kickVoice, steps("x.x.", 1.0, 32.0, noteNumber("G1"), 0.8f), 0.35f},
                        {snareVoice, steps(".x.x", 1.0, 32.0, noteNumber("F#3"), 0.6f), 0.12f},
                        {hatVoice, steps("xo", 0.5, 32.0, 115, 0.5f), 0.05f},
                    }};
    return renderLoop(song);
}

Signal musicGame() {
    const std::vector<Bar> bars{
        bar("G2", Quality::Major, "B3 D4 G4"), bar("E2", Quality::Minor, "B3 E4 G4"),
        bar("C3", Quality::Major, "C4 E4 G4"), bar("D3", Quality::Major, "A3 D4 F#4"),
        bar("G2", Quality::Major, "B3 D4 G4"), bar("E2", Quality::Minor, "B3 E4 G4"),
        bar("C3", Quality::Major, "C4 E4 G4"), bar("D3", Quality::Dominant7, "A3 C4 D4 F#4"),
    };
    // Eight half-beat steps play each chord tone twice, again filling 4 beats.
    const int boogie[] = {0, 0, 1, 1, 2, 2, 3, 3};
    const double offBeats[] = {0.5, 1.5, 2.5, 3.5};
    const auto melody = phrase(
        "D5:0.5 G5:0.5 B5:0.5 G5:0.5 D6:1 B5:0.5 G5:0.5 "
        "E5:0.5 G5:0.5 B5:0.5 E6:0.5 D6:0.5 B5:0.5 G5:1 "
        "E5:0.5 G5:0.5 C6:0.5 E6:0.5 D6:0.5 C6:0.5 B5:0.5 A5:0.5 "
        "F#5:0.5 A5:0.5 D6:1 C6:0.5 A5:0.5 F#5:1 "
        "G5:0.5 B5:0.5 D6:0.5 B5:0.5 G6:1 F#6:0.5 E6:0.5 "
        "D6:0.5 B5:0.5 G5:0.5 B5:0.5 E5:1 G5:1 "
        "A5:0.5 G5:0.5 E5:0.5 G5:0.5 C6:0.5 B5:0.5 A5:0.5 G5:0.5 "
        "F#5:0.5 A5:0.5 C6:0.5 A5:0.5 F#5:0.5 E5:0.5 D5:1",
        0.0, 0.75f, 0.75);
    // The bass steps fall on every half beat, while the keys hits fall only on the off-beats
    // between the kick and snare positions. The 32.0 in the drum rows repeats the beat count above
    // and must change with it.
    const Song song{128.0,
                    32,
                    0.0,
                    {
                        {bassVoice, bassLine(bars, boogie, 0.5, 0.4, 0.9f), 0.45f},
                        {keysVoice, comping(bars, offBeats, 0.3, 0.55f), 0.14f},
                        {brightLeadVoice, melody, 0.4f},
                        {kickVoice, steps("X...x.x.", 0.5, 32.0, noteNumber("G1"), 0.9f), 0.4f},
                        {snareVoice, steps("..x...x.", 0.5, 32.0, noteNumber("G3"), 0.8f), 0.16f},
                        {hatVoice, steps("xoxo", 0.25, 32.0, 115, 0.55f), 0.06f},
                    }};
    return renderLoop(song);
}

Signal musicShop() {
    const std::vector<Bar> bars{
        bar("F2", Quality::Major7, "F3 A3 C4 E4"),
        bar("D2", Quality::Minor7, "F3 A3 C4 D4"),
        bar("G2", Quality::Minor7, "G3 Bb3 D4 F4"),
        bar("C3", Quality::Dominant7, "G3 Bb3 C4 E4"),
    };
    const int rootFifth[] = {0, 2};
    // With a hold of 1.4 beats the chords end at 1.4 and 3.9, so one is released before the next
    // is struck.
    const double hits[] = {0.0, 2.5};
    const auto melody = phrase(
        "r:0.5 C5:0.5 F5:0.5 A5:1 G5:0.5 E5:1 "
        "r:0.5 D5:0.5 F5:0.5 A5:1 C6:0.5 A5:1 "
        "r:0.5 Bb4:0.5 D5:0.5 F5:1 A5:0.5 G5:1 "
        "E5:1 G5:0.5 Bb5:0.5 A5:1 G5:1",
        0.0, 0.8f);
    // Four bars give 16 beats here, so the drum rows use 16.0 as well. The C dominant seventh in
    // the last bar leads back to the opening F.
    const Song song{80.0,
                    16,
                    1.0 / 3.0,
                    {
                        {bassVoice, bassLine(bars, rootFifth, 2.0, 1.7, 0.8f), 0.5f},
                        {keysVoice, comping(bars, hits, 1.4, 0.45f), 0.14f},
                        {vibesVoice, melody, 0.38f},
                        {hatVoice, steps("xo", 0.5, 16.0, 113, 0.4f), 0.04f},
                        {snareVoice, steps(".o.o", 1.0, 16.0, noteNumber("A3"), 0.4f), 0.08f},
                    }};
    return renderLoop(song);
}

}  // namespace sfx
