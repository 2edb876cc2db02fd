#include "formats/midi/drum_hits.h"

#include <gtest/gtest.h>

using tesk::midiImport::Note;

namespace {

struct Hit {
    int start;
    int end;
    int key;
};

}

// Hits as a drummer's part reads: a hit rings until the next hit on its string, a drum struck again ends its own
// ringing, and only more hits at one moment than strings leave some out.
TEST(DrumHits, AHitHoldsItsStringUntilTheNextHitThere)
{
    struct Case {
        const char* name;
        std::vector<Hit> hits;
        std::vector<int> strings; // by hit, 0-based; -1 for a hit left out
        std::vector<int> ends;    // by hit left in
        int dropped;
    };
    const Case cases[] = {
        {"a long hit ends where its drum is struck again", {{0, 3840, 42}, {960, 1200, 42}}, {0, 0}, {960, 1200}, 0},
        {"each drum keeps its string", {{0, 240, 36}, {0, 240, 42}, {240, 480, 36}}, {0, 1, 0}, {240, 240, 480}, 0},
        {"a ringing cymbal keeps its string while a free one takes the next drum",
         {{0, 3840, 49}, {960, 1200, 36}, {1920, 2160, 38}}, {0, 1, 1}, {3840, 1200, 2160}, 0},
        {"when every string rings the hit that ends first is cut",
         {{0, 3840, 35}, {0, 3840, 36}, {0, 3840, 38}, {0, 1920, 42}, {0, 3840, 49}, {0, 3840, 51}, {960, 1200, 57}},
         {0, 1, 2, 3, 4, 5, 3}, {3840, 3840, 3840, 960, 3840, 3840, 1200}, 0},
        {"seven hits at once on six strings leave one out",
         {{0, 240, 35}, {0, 240, 36}, {0, 240, 38}, {0, 240, 42}, {0, 240, 46}, {0, 240, 49}, {0, 240, 51}},
         {0, 1, 2, 3, 4, 5, -1}, {240, 240, 240, 240, 240, 240}, 1},
    };
    for (const Case& test : cases) {
        std::vector<Note> hits;
        for (const Hit& hit : test.hits)
            hits.push_back({hit.start, hit.end, hit.key, 100, 9, int(hits.size())});
        std::map<int, int> stringOf;
        EXPECT_EQ(tesk::midiImport::placeHits(hits, 6, stringOf), test.dropped) << test.name;
        for (std::size_t i = 0; i < test.strings.size(); ++i) {
            const auto placed = stringOf.find(int(i));
            EXPECT_EQ(placed == stringOf.end() ? -1 : placed->second, test.strings[i]) << test.name << " hit " << i;
        }
        std::vector<int> ends;
        for (const Note& hit : hits)
            ends.push_back(hit.end);
        EXPECT_EQ(ends, test.ends) << test.name;
    }
}
