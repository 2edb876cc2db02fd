// Tie sides as an engraver sets them: a lone note's tie away from the stem, a chord's ties outward, a voice's
// ties away from the other voice.
#include "view/tie_sides.h"

#include <gtest/gtest.h>

#include <vector>

namespace tesk::engraving {
namespace {

TEST(TieSides, LoneNotesChordsAndVoices)
{
    constexpr double s = 6;  // the middle line at 12
    struct Case {
        const char* name;
        std::vector<double> heights;  // top to bottom
        bool stemUp;
        bool twoVoices;
        std::vector<bool> below;
    };
    const Case cases[] = {
        {"a lone note with an up stem: tie under it", {18}, true, false, {true}},
        {"a lone note with a down stem: tie over it", {0}, false, false, {false}},
        {"a third high on the staff, stem down: top tie up, bottom tie down", {6, 9}, false, false, {false, true}},
        {"a third low on the staff, stem up: top tie up, bottom tie down", {18, 21}, true, false, {false, true}},
        {"a triad around the middle line: the middle tie away from it", {3, 12, 21}, true, false,
         {false, true, true}},
        {"inner heads above and below the middle line", {0, 6, 18, 24}, true, false, {false, false, true, true}},
        {"a head on the middle line inside a chord: away from the stem", {6, 12, 18}, false, false,
         {false, false, true}},
        {"first voice: every tie over its notes", {6, 9}, true, true, {false, false}},
        {"second voice: every tie under its notes", {18, 21}, false, true, {true, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tiesBelow(c.heights, c.stemUp, c.twoVoices, s), c.below) << c.name;
}

}
}
