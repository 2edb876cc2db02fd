#include "view/label_lines.h"

#include "view_score_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace tesk::testing {
namespace {

using painting::LabelLines;

TEST(LabelLines, LabelsComeDownToTheStaffButNeverAboveTheRowLines)
{
    // Staff top 200, so the labels stay over 188; the row's chord line 100 and text line 130.
    struct Case {
        std::string name;
        double chordHeight;
        double textHeight;
        bool movable;
        LabelLines lines;
    } cases[] = {
        {"a chord name sits 12 + its height above the staff", 14, 0, true, {174, 130}},
        {"a beat text alone sits 12 + its height above the staff", 0, 11, true, {100, 177}},
        {"a text above a chord name", 14, 11, true, {174, 162}},
        {"a tall diagram stops at the row's chord line", 120, 0, true, {100, 130}},
        {"a bar with other marks above keeps the row lines", 14, 11, false, {100, 130}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(painting::labelLines(100, 130, 188, c.chordHeight, c.textHeight, c.movable), c.lines) << c.name;
}

TEST(LabelLines, LabelHeightsFromTheDefaultRoleSizes)
{
    Beat named = played(4, {tab(1, 0)});
    named.chordName = "Am";
    EXPECT_NEAR(painting::chordLabelHeight(named), 14, 1e-9) << "at least 14";
    named.chord = {{"newFormat", true}, {"strings", {0, 1, 2, 2, 0, -1}}};
    EXPECT_NEAR(painting::chordLabelHeight(named),
                13.039370078740156 + 4.535433070866142 + 28.346456692913385 + 12 + 4, 1e-9);
    EXPECT_EQ(painting::chordLabelHeight(played(4, {tab(1, 0)})), 0);
    Beat text = played(4, {tab(1, 0)});
    text.text = "two\nlines";
    EXPECT_NEAR(painting::beatTextHeight(text), 2 * 11.225196743011475, 1e-9);
}

}
}
