#include "formats/midi/import_retuning.h"

#include <gtest/gtest.h>

using tesk::midiImport::Note;
using tesk::midiImport::noTuningOfStringsHolds;
using tesk::midiImport::retuningThatHolds;

namespace {

// Every semitone from the lowest pitch to the highest, one after another (middle C is 60).
std::vector<Note> line(int lowest, int highest)
{
    std::vector<Note> notes;
    for (int pitch = lowest; pitch <= highest; ++pitch)
        notes.push_back({int(notes.size()) * 480, int(notes.size()) * 480 + 480, pitch, 90, 0, int(notes.size())});
    return notes;
}

std::vector<Note> struckTogether(std::vector<int> pitches)
{
    std::vector<Note> notes;
    for (const int pitch : pitches)
        notes.push_back({0, 960, pitch, 90, 0, int(notes.size())});
    return notes;
}

std::vector<Note> joined(std::vector<Note> first, const std::vector<Note>& then)
{
    for (Note note : then) {
        note.start += 96000;
        note.end += 96000;
        note.id = int(first.size());
        first.push_back(note);
    }
    return first;
}

const std::vector<int> standard{64, 59, 55, 50, 45, 40};

}

// A string may be tuned to any MIDI pitch, so what n strings of f frets cannot hold is only what needs more
// strings: more notes struck at once than strings, or notes so far apart that n strings, each reaching f + 1
// semitones from its open pitch, cannot reach them all. A run of every semitone is held exactly up to n (f + 1)
// semitones: six strings of 24 frets reach 150, more than MIDI's 128 pitches.
TEST(ImportRetuning, OnlyMoreStringsOrFretsThanTheRowHasMakeATrackUnholdable)
{
    struct Case {
        const char* name;
        std::vector<Note> notes;
        std::size_t strings;
        int frets;
        bool unholdable;
    };
    const Case cases[] = {
        // G1 C2 F2 A#2 D3 G3: G3 at fret 24 is G5.
        {"G1 to G5, six strings of 24 frets", line(31, 79), 6, 24, false},
        // In fourths, G1 C2 F2 A#2 D#3 G#3: G#3 at fret 24 is G#5.
        {"G1 to G#5, 49 semitones, six strings of 24 frets", line(31, 80), 6, 24, false},
        {"every MIDI pitch, six strings of 24 frets", line(0, 127), 6, 24, false},
        // 5 x 25 = 125 pitches: strings at 0, 25, 50, 75 and 100 reach 0 to 124.
        {"125 pitches on five strings of 24 frets", line(0, 124), 5, 24, false},
        {"126 pitches on five strings of 24 frets", line(0, 125), 5, 24, true},
        // 4 x 13 = 52 pitches: strings E2 F3 F#4 G5, G5 at fret 12 being G6.
        {"E2 to G6 on four strings of 12 frets", line(40, 91), 4, 12, false},
        {"E2 to G#6 on four strings of 12 frets", line(40, 92), 4, 12, true},
        {"A0 and C8 alone on two strings of one fret", struckTogether({21, 108}), 2, 1, false},
        {"six notes struck at once on six strings", struckTogether({40, 45, 50, 55, 59, 64}), 6, 24, false},
        {"seven notes struck at once on six strings", struckTogether({40, 45, 50, 55, 59, 64, 69}), 6, 24, true},
    };
    for (const Case& test : cases)
        EXPECT_EQ(noTuningOfStringsHolds(test.notes, test.strings, test.frets), test.unholdable) << test.name;
}

// The tuning offered keeps the row's strings: its own tuning moved as little as the notes need, else its strings
// spread evenly from the lowest note up to where the last fret of the highest string is the highest note.
TEST(ImportRetuning, OffersTheRowsTuningMovedElseItsStringsSpread)
{
    struct Case {
        const char* name;
        std::vector<Note> notes;
        std::vector<int> tuning;
        std::vector<int> offered; // string 1 first
    };
    const Case cases[] = {
        // Standard tuning a major sixth down: G1 C2 F2 A#2 D3 G3.
        {"G1 to G5 in standard tuning", line(31, 79), standard, {55, 50, 46, 41, 36, 31}},
        // Up twenty semitones, C4 F4 A#4 D#5 G5 C6: C6 at fret 24 is C8.
        {"C4 to C8 in standard tuning", line(60, 108), standard, {84, 79, 75, 70, 65, 60}},
        // 49 semitones: wider than standard tuning's 24 between its outer strings and 24 frets, so the strings
        // go up in fourths from E2: E2 A2 D3 G3 C4 F4.
        {"E2 to F6 in standard tuning", line(40, 89), standard, {65, 60, 55, 50, 45, 40}},
        {"G1 to G#5 in standard tuning", line(31, 80), standard, {56, 51, 46, 41, 36, 31}},
        // Sixty-three semitones between the lowest and the highest string: 13, 13, 13, 12 and 12, A0 A#1 B2 C4 C5 C6.
        {"A0 to C8 in standard tuning", line(21, 108), standard, {84, 72, 60, 47, 34, 21}},
        // Four strings a minor sixth apart: E1 C2 G#2 E3, E3 at fret 24 being E5.
        {"E1 to E5 on a four-string bass", line(28, 76), {43, 38, 33, 28}, {52, 44, 36, 28}},
        {"seven notes struck at once on six strings", struckTogether({40, 45, 50, 55, 59, 64, 69}), standard, {}},
        // 77 semitones are too wide for standard tuning moved, and strings spread evenly from G#0 leave one string
        // at or below B0, where the cluster G#0 A0 A#0 B0 needs four. Both are refused, though G#0 A0 A#0 B0 C3 C#5
        // would hold the track: what is offered is only ever a tuning that holds.
        {"a four-note cluster below a line", joined(struckTogether({20, 21, 22, 23}), line(24, 97)), standard, {}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(retuningThatHolds(test.notes, test.tuning, 24), test.offered) << test.name;
}
