#include "formats/midi/note_placement.h"

#include "tests/common/error_text.h"

#include <gtest/gtest.h>

using tesk::midiImport::Note;
using tesk::midiImport::placeGreedy;
using tesk::midiImport::placeNotes;

namespace {

const std::vector<int> standardTuning{64, 59, 55, 50, 45, 40};

struct Span {
    int start;
    int end;
    int pitch;
};

std::vector<Note> placementNotes(const std::vector<Span>& spans)
{
    std::vector<Note> notes;
    for (const Span& span : spans)
        notes.push_back({span.start, span.end, span.pitch, 100, 0, int(notes.size())});
    return notes;
}

// Fifteen strings tuned to 40 and one to 100: sixteen notes of pitch 50 at once fit by count, never by pitch.
std::vector<int> oneHighString()
{
    std::vector<int> tuning(15, 40);
    tuning.push_back(100);
    return tuning;
}

std::vector<Span> cluster(int count, int pitch)
{
    return std::vector<Span>(std::size_t(count), Span{0, 960, pitch});
}

struct Fingering {
    int string; // 1-based
    int fret;
};

// The string and fret of each note in standard tuning against the ones expected, note by note.
void expectFingering(const char* name, const std::vector<Span>& played, const std::map<int, int>& strings,
                     const std::vector<Fingering>& expected)
{
    for (std::size_t i = 0; i < played.size(); ++i) {
        const int string = strings.at(int(i));
        EXPECT_EQ(string + 1, expected[i].string) << name << " note " << i;
        EXPECT_EQ(played[i].pitch - standardTuning[std::size_t(string)], expected[i].fret) << name << " note " << i;
    }
}

}

TEST(NotePlacement, PlacesOrRefusesEachTrack)
{
    struct Case {
        const char* name;
        std::vector<Span> notes;
        std::vector<int> tuning;
        bool placed;
        std::map<int, int> strings; // checked when not empty
    };
    const Case cases[] = {
        {"no notes", {}, standardTuning, true, {}},
        {"an open C major chord, lowest frets", {{0, 960, 48}, {0, 960, 52}, {0, 960, 55}, {0, 960, 60}, {0, 960, 64}},
         standardTuning, true, {{0, 4}, {1, 3}, {2, 2}, {3, 1}, {4, 0}}},
        {"a note ending where the next starts shares its string", {{0, 1920, 40}, {1920, 2880, 41}}, {40}, true,
         {{0, 0}, {1, 0}}},
        {"seven notes at once on six strings", cluster(7, 70), standardTuning, false, {}},
        {"below the lowest string", {{0, 960, 35}}, standardTuning, false, {}},
        {"above the last fret of the highest string", {{0, 960, 89}}, standardTuning, false, {}},
        {"the last fret itself", {{0, 960, 88}}, standardTuning, true, {{0, 0}}},
        {"above the MIDI range", {{0, 960, 128}}, standardTuning, false, {}},
        {"below the MIDI range", {{0, 960, -1}}, standardTuning, false, {}},
        {"no strings", {{0, 960, 60}}, {}, false, {}},
        // C#4 at fret 1 and C4 at fret 20 are out of one hand's reach: C4 rings on the open high string, C#4 on
        // the low one at fret 21; the low A2 then takes the string C#4 leaves, and nothing is cut short.
        {"notes struck together turned round to lie within a hand", {{0, 960, 61}, {0, 3840, 60}, {960, 1920, 45}},
         {60, 40}, true, {{0, 1}, {1, 0}, {2, 1}}},
        {"a cluster larger than the strings ends at once", cluster(17, 50), oneHighString(), false, {}},
    };
    for (const Case& test : cases) {
        std::map<int, int> strings{{99, 99}};
        std::vector<Note> notes = placementNotes(test.notes);
        const bool placed = placeNotes(notes, test.tuning, 24, strings);
        EXPECT_EQ(placed, test.placed) << test.name;
        const std::size_t expectedCount = test.placed ? test.notes.size() : 0;
        EXPECT_EQ(strings.size(), expectedCount) << test.name;
        if (!test.strings.empty()) {
            EXPECT_EQ(strings, test.strings) << test.name;
        }
    }
}

// Chords as a guitarist fingers them in standard tuning (string 1 = E4), frets worked out by hand: higher notes on
// higher strings, low on the neck, the hand's span small, and a chord near the one before it.
TEST(NotePlacement, ChordsAreFingeredInStringOrderWithinAHandSpan)
{
    struct Case {
        const char* name;
        std::vector<Span> notes;
        std::vector<Fingering> expected; // by note, in the order of the notes
    };
    const Case cases[] = {
        // G4 C#5 D5 F5 together: only strings 1-4 keep the order within reach of one hand (frets 13-18).
        {"a high four-note chord", {{0, 960, 67}, {0, 960, 73}, {0, 960, 74}, {0, 960, 77}},
         {{4, 17}, {3, 18}, {2, 15}, {1, 13}}},
        {"an E major shape", {{0, 960, 40}, {0, 960, 47}, {0, 960, 52}, {0, 960, 56}, {0, 960, 59}, {0, 960, 64}},
         {{6, 0}, {5, 2}, {4, 2}, {3, 1}, {2, 0}, {1, 0}}},
        // A5 then A#5: the second stays on string 1 next to the first rather than jumping to string 2.
        {"a melody stays on its string", {{0, 480, 81}, {480, 960, 82}}, {{1, 17}, {1, 18}}},
        // A bass note held under a melody note above it: the melody takes a higher string than the bass.
        {"a melody above a held bass", {{0, 1920, 45}, {960, 1920, 57}}, {{5, 0}, {3, 2}}},
    };
    for (const Case& test : cases) {
        std::map<int, int> strings;
        std::vector<Note> notes = placementNotes(test.notes);
        ASSERT_TRUE(placeNotes(notes, standardTuning, 24, strings)) << test.name;
        expectFingering(test.name, test.notes, strings, test.expected);
    }
}

// A held note is ended where a later chord is struck only when keeping it would leave that chord no string or
// put the fretted notes sounding together more than five frets apart, as a player lifts the finger; the notes
// struck there keep the strings and frets a guitarist gives them, worked out by hand in standard tuning.
TEST(NotePlacement, AHeldNoteEndsWhereItWouldLeaveNoStringOrNoHandSpan)
{
    struct Case {
        const char* name;
        std::vector<Span> notes;
        int shortened;
        std::vector<int> ends;            // by note, after placement
        std::vector<Fingering> expected;  // by note
    };
    const Case cases[] = {
        // E5 rings at fret 12 (or higher) while F2 is struck, which only the low string's first fret gives.
        {"a high note held over a low chord", {{0, 3840, 76}, {960, 1920, 41}, {960, 1920, 53}}, 1,
         {960, 1920, 1920}, {{1, 12}, {6, 1}, {4, 3}}},
        // Six open strings ring on; E3 then takes the D string's second fret, ending the open D.
        {"a seventh ringing note on six strings",
         {{0, 3840, 40}, {240, 3840, 45}, {480, 3840, 50}, {720, 3840, 55}, {960, 3840, 59}, {1200, 3840, 64},
          {1440, 3840, 52}},
         1, {3840, 3840, 1440, 3840, 3840, 3840, 3840}, {{6, 0}, {5, 0}, {4, 0}, {3, 0}, {2, 0}, {1, 0}, {4, 2}}},
        // A G chord in the first position rings while D4 and F#4 are struck at frets 3 and 2: everything is kept.
        {"notes struck in the position of the held ones",
         {{0, 3840, 43}, {0, 3840, 47}, {0, 3840, 50}, {1920, 3840, 62}, {1920, 3840, 66}}, 0,
         {3840, 3840, 3840, 3840, 3840}, {{6, 3}, {5, 2}, {4, 0}, {2, 3}, {1, 2}}},
        // F2 and E6 struck together are as wide as the file wants them: both are placed, nothing is cut.
        {"a chord struck wider than a hand", {{0, 960, 41}, {0, 960, 88}}, 0, {960, 960}, {{6, 1}, {1, 24}}},
    };
    for (const Case& test : cases) {
        std::map<int, int> strings;
        std::vector<Note> notes = placementNotes(test.notes);
        int shortened = -1;
        ASSERT_TRUE(placeNotes(notes, standardTuning, 24, strings, &shortened)) << test.name;
        EXPECT_EQ(shortened, test.shortened) << test.name;
        std::vector<int> ends;
        for (const Note& note : notes)
            ends.push_back(note.end);
        EXPECT_EQ(ends, test.ends) << test.name;
        expectFingering(test.name, test.notes, strings, test.expected);
    }
    // The quick pass alone keeps every length, so it cannot place the seventh ringing note.
    std::map<int, int> strings;
    const auto ringing = placementNotes({{0, 3840, 40}, {240, 3840, 45}, {480, 3840, 50}, {720, 3840, 55},
                                         {960, 3840, 59}, {1200, 3840, 64}, {1440, 3840, 52}});
    EXPECT_FALSE(placeGreedy(ringing, standardTuning, 24, strings));
}

TEST(NotePlacement, HopelessSearchStopsAtItsStepLimit)
{
    std::map<int, int> strings;
    auto notes = placementNotes(cluster(16, 50));
    EXPECT_FALSE(placeGreedy(notes, oneHighString(), 24, strings));
    EXPECT_EQ(errorOf([&] { placeNotes(notes, oneHighString(), 24, strings); }),
              "Fingering search is too complex for this tuning. Choose another tuning or simplify overlapping notes.");
}
