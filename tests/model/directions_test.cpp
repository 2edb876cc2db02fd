/*
 * Checks the table of direction signs and the jumpTarget() lookup that goes with it. The first
 * test fixes where the targets stand in the table, its unique labels and the prefix of its command
 * ids. The second walks the same table and compares each jump's destination with a list written
 * out here.
 */
#include "model/directions.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

TEST(DirectionSigns, FiveTargetsComeFirstAndLabelsAreUnique)
{
    const auto& table = tesk::directions::signs();
    // A set drops duplicates, so it is as large as the table only if no label repeats.
    std::set<std::string_view> labels;
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].isTarget, i < 5) << table[i].label;
        EXPECT_TRUE(table[i].commandId.starts_with("BarNotation_")) << table[i].commandId;
        labels.insert(table[i].label);
    }
    EXPECT_EQ(labels.size(), table.size());
    EXPECT_EQ(table[2].label, "Segno");
    EXPECT_EQ(table[18].commandId, "BarNotation_DaDoubleCoda");
}

TEST(DirectionSigns, EachJumpGoesToTheSignItNamesOrToTheStart)
{
    // "" is the first bar, where a Da Capo goes.
    const std::map<std::string_view, std::string_view> expected = {
        {"Da Capo", ""},
        {"Da Capo al Coda", ""},
        {"Da Capo al Double Coda", ""},
        {"Da Capo al Fine", ""},
        {"Da Segno", "Segno"},
        {"Da Segno al Coda", "Segno"},
        {"Da Segno al Double Coda", "Segno"},
        {"Da Segno al Fine", "Segno"},
        {"Da Segno Segno", "Segno Segno"},
        {"Da Segno Segno al Coda", "Segno Segno"},
        {"Da Segno Segno al Double Coda", "Segno Segno"},
        {"Da Segno Segno al Fine", "Segno Segno"},
        {"Da Coda", "Coda"},
        {"Da Double Coda", "Double Coda"},
    };
    for (const auto& sign : tesk::directions::signs()) {
        // A target gives "" too, the same answer as a Da Capo, so only isTarget tells "no jump"
        // from "to the first bar".
        if (sign.isTarget) {
            EXPECT_EQ(tesk::directions::jumpTarget(sign.label), "") << sign.label << " jumps nowhere itself";
            continue;
        }
        // A jump without an entry stops here, before at() would throw.
        ASSERT_EQ(expected.count(sign.label), 1u) << sign.label;
        EXPECT_EQ(tesk::directions::jumpTarget(sign.label), expected.at(sign.label)) << sign.label;
    }
}
