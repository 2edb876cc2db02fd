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

// Fifteen strings tuned to 0 and one to 100: sixteen notes of pitch 50 at once fit by count, never by pitch.
std::vector<int> oneHighString()
{
    std::vector<int> tuning(15, 0);
    tuning.push_back(100);
    return tuning;
}

std::vector<Span> cluster(int count, int pitch)
{
    return std::vector<Span>(std::size_t(count), Span{0, 960, pitch});
}

}

TEST(NotePlacement, PlacesOrRefusesEachTrack)
{
    struct Case {
        const char* name;
        std::vector<Span> notes;
        std::vector<int> tuning;
        bool percussion;
        bool placed;
        std::map<int, int> strings; // checked when not empty
    };
    const Case cases[] = {
        {"no notes", {}, standardTuning, false, true, {}},
        {"an open C major chord, lowest frets", {{0, 960, 48}, {0, 960, 52}, {0, 960, 55}, {0, 960, 60}, {0, 960, 64}},
         standardTuning, false, true, {{0, 4}, {1, 3}, {2, 2}, {3, 1}, {4, 0}}},
        {"a note ending where the next starts shares its string", {{0, 1920, 40}, {1920, 2880, 41}}, {40}, false, true,
         {{0, 0}, {1, 0}}},
        {"seven notes at once on six strings", cluster(7, 70), standardTuning, false, false, {}},
        {"below the lowest string", {{0, 960, 35}}, standardTuning, false, false, {}},
        {"above the MIDI range", {{0, 960, 128}}, standardTuning, false, false, {}},
        {"below the MIDI range", {{0, 960, -1}}, standardTuning, true, false, {}},
        {"no strings", {{0, 960, 60}}, {}, false, false, {}},
        {"drums take any string", {{0, 960, 36}, {0, 960, 38}, {0, 960, 42}}, {0, 0, 0, 0, 0, 0}, true, true,
         {{0, 0}, {1, 1}, {2, 2}}},
        // The quick pass gives the long note the low string and cannot give it back when a low note needs it; the
        // search puts the short high note on the low string, just before the low note starts there.
        {"a long note moved off the string a later note needs", {{0, 960, 60}, {0, 3840, 61}, {960, 1920, 45}},
         {60, 40}, false, true, {{0, 1}, {1, 0}, {2, 1}}},
        {"a cluster larger than the strings ends at once", cluster(17, 50), oneHighString(), false, false, {}},
    };
    for (const Case& test : cases) {
        std::map<int, int> strings{{99, 99}};
        const bool placed = placeNotes(placementNotes(test.notes), test.tuning, test.percussion, strings);
        EXPECT_EQ(placed, test.placed) << test.name;
        const std::size_t expectedCount = test.placed ? test.notes.size() : 0;
        EXPECT_EQ(strings.size(), expectedCount) << test.name;
        if (!test.strings.empty()) {
            EXPECT_EQ(strings, test.strings) << test.name;
        }
    }
}

TEST(NotePlacement, QuickPassTakesFreeStringsChordByChord)
{
    std::map<int, int> strings;
    // A drum chord goes onto the lowest free string indexes in pitch order, after a cymbal that still rings.
    const auto drums = placementNotes({{0, 3840, 49}, {960, 1920, 38}, {960, 1920, 36}});
    ASSERT_TRUE(placeGreedy(drums, {0, 0, 0, 0, 0, 0}, true, strings));
    EXPECT_EQ(strings, (std::map<int, int>{{0, 0}, {1, 2}, {2, 1}}));

    const auto blocked = placementNotes({{0, 960, 60}, {0, 3840, 61}, {960, 1920, 45}});
    EXPECT_FALSE(placeGreedy(blocked, {60, 40}, false, strings));
    EXPECT_TRUE(placeNotes(blocked, {60, 40}, false, strings));
}

TEST(NotePlacement, HopelessSearchStopsAtItsStepLimit)
{
    std::map<int, int> strings;
    const auto notes = placementNotes(cluster(16, 50));
    EXPECT_FALSE(placeGreedy(notes, oneHighString(), false, strings));
    EXPECT_EQ(errorOf([&] { placeNotes(notes, oneHighString(), false, strings); }),
              "Fingering search is too complex for this tuning. Choose another tuning or simplify overlapping notes.");
}
