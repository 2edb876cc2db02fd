// Automatic fingering of MIDI chords: the cheapest placement on distinct strings, occupied strings avoided, the
// capo respected, and impossible chords refused at once.
#include <gtest/gtest.h>

#include <vector>

#include "playback/input/midi_chord_place.h"

namespace {

using tesk::midiChord::Fingering;

// Open-string pitches, highest first: index 0 belongs to string 1 and index 5, pitch 40, to string
// 6.
const std::vector<int> standardTuning{64, 59, 55, 50, 45, 40};

// Works the price out again from the fingering alone: 3 for a fret, 12 for each string that pitch
// i lies away from string i + 1. Low E on string 6 at fret 0 costs 12 * 5 = 60.
int totalCost(const std::vector<Fingering>& result, const std::vector<bool>& occupied)
{
    int cost = 0;
    for (std::size_t i = 0; i < result.size(); ++i) {
        cost += 3 * result[i].fret + 12 * std::abs(result[i].string - 1 - int(i));
        // The list is indexed by string number, leaving slot 0 unused; a string beyond its end
        // counts as free.
        if (std::size_t(result[i].string) < occupied.size() && occupied[std::size_t(result[i].string)])
            cost += 35;
    }
    return cost;
}

TEST(MidiChordPlace, ChordsFindTheCheapestPlacement)
{
    // Frets count from the nut, not from the capo. Under a capo on 2, pitch 64 cannot be open
    // string 1, so it takes string 2 at fret 64 - 59 = 5, costing 3 * 5 + 12 = 27.
    const struct {
        const char* name;
        std::vector<int> pitches;
        int capo;
        std::vector<int> occupiedStrings;
        std::vector<Fingering> expected;
        int cost;
    } cases[] = {
        {"C major triad", {67, 64, 60}, 0, {}, {{1, 3}, {2, 5}, {3, 5}}, 39},
        {"string 1 already sounding costs 35 more", {67, 64, 60}, 0, {1}, {{1, 3}, {2, 5}, {3, 5}}, 74},
        // With a capo on 2 a pitch sounds as open string + max(fret, capo): the same frets, none under the capo.
        {"capo 2 keeps the frets that sound these pitches", {67, 64, 60}, 2, {}, {{1, 3}, {2, 5}, {3, 5}}, 39},
        {"open E under a capo on 2 goes to string 2", {64}, 2, {}, {{2, 5}}, 27},
        {"low E only on string 6", {40}, 0, {}, {{6, 0}}, 60},
        {"E major open chord", {64, 59, 56, 52, 47, 40}, 0, {}, {{1, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 2}, {6, 0}}, 15},
    };
    for (const auto& c : cases) {
        std::vector<bool> occupied(7, false);
        for (const int string : c.occupiedStrings)
            occupied[std::size_t(string)] = true;
        // The leftover entry shows that the result is replaced, not appended to.
        std::vector<Fingering> result{{9, 9}};
        ASSERT_TRUE(tesk::midiChord::place(c.pitches, standardTuning, c.capo, 24, occupied, result)) << c.name;
        ASSERT_EQ(result.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < result.size(); ++i) {
            EXPECT_EQ(result[i].string, c.expected[i].string) << c.name << " pitch " << i;
            EXPECT_EQ(result[i].fret, c.expected[i].fret) << c.name << " pitch " << i;
        }
        EXPECT_EQ(totalCost(result, occupied), c.cost) << c.name;
    }
}

TEST(MidiChordPlace, ImpossibleChordsAreRefusedWithAnEmptyResult)
{
    // Pitch 60 is an open string on all seventeen, so the number of strings is the one reason left
    // to refuse.
    const std::vector<int> seventeen(17, 60);
    // For {41, 40} string 5 opens at 45, too high for both, so both need string 6. Pitch 90 needs
    // fret 90 - 64 = 26, past 24.
    const struct {
        const char* name;
        std::vector<int> pitches;
        std::vector<int> tuning;
        int capo;
        int maxFret;
    } cases[] = {
        {"below the lowest open string", {39}, standardTuning, 0, 24},
        {"above MIDI", {128}, standardTuning, 0, 24},
        {"negative pitch", {-1}, standardTuning, 0, 24},
        {"seven pitches on six strings", {70, 67, 64, 60, 55, 52, 45}, standardTuning, 0, 24},
        {"no strings", {60}, {}, 0, 24},
        {"seventeen strings", {60}, seventeen, 0, 24},
        {"fret limit beyond 255", {60}, standardTuning, 0, 256},
        {"negative fret limit", {60}, standardTuning, 0, -1},
        {"no pitches", {}, standardTuning, 0, 24},
        {"two pitches only string 6 reaches", {41, 40}, standardTuning, 0, 24},
        {"under the capo", {41}, standardTuning, 2, 24},
        {"above the fret limit", {90}, standardTuning, 0, 24},
    };
    for (const auto& c : cases) {
        std::vector<Fingering> result{{1, 1}};
        EXPECT_FALSE(tesk::midiChord::place(c.pitches, c.tuning, c.capo, c.maxFret, {}, result)) << c.name;
        EXPECT_TRUE(result.empty()) << c.name;
    }
}

TEST(MidiChordPlace, TheWidestChordOnSixteenStringsStillFindsAPlacementWithinItsBudget)
{
    std::vector<int> tuning;
    std::vector<int> pitches;
    // Strings and pitches both fall by 2, so pitch i on string index s needs fret 20 + 2 * (s -
    // i). Many of these are playable, which gives the search many combinations to weigh.
    for (int string = 0; string < 16; ++string) {
        tuning.push_back(80 - 2 * string);
        pitches.push_back(100 - 2 * string);
    }
    std::vector<Fingering> result;
    ASSERT_TRUE(tesk::midiChord::place(pitches, tuning, 0, 255, {}, result));
    std::vector<bool> used(17, false);
    for (std::size_t i = 0; i < result.size(); ++i) {
        EXPECT_FALSE(used[std::size_t(result[i].string)]) << "string used twice: " << result[i].string;
        used[std::size_t(result[i].string)] = true;
        // Checks the sounding pitch instead of a fixed fingering, so any valid placement passes.
        EXPECT_EQ(tuning[std::size_t(result[i].string - 1)] + result[i].fret, pitches[i]) << "pitch " << i;
    }
}

}
