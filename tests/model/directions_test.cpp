#include "model/directions.h"

#include <gtest/gtest.h>

#include <set>

TEST(DirectionSigns, FiveTargetsComeFirstAndLabelsAreUnique)
{
    const auto& table = tesk::directions::signs();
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
