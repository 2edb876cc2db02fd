/*
 * Looks up device names in a small output list and checks both the id to open and the row to show,
 * including names that match no entry.
 */
#include <gtest/gtest.h>

#include "window/tracks/output_choice.h"

namespace {

using tesk::outputChoice::Entry;

TEST(OutputChoice, TheStoredDeviceNameFindsItsEntry)
{
    // Ids differ from positions, "USB Keys:0" being id 3 in row 1, so mixing them up fails.
    const std::vector<Entry> box{{"Built-in synthesizer", 0}, {"USB Keys:0", 3}, {"None", -1}};
    const struct {
        const char* name;
        QString device;
        int id;
        int shown;
    } cases[] = {
        {"an empty name takes the first output", "", 0, 0},
        {"a known name", "USB Keys:0", 3, 1},
        {"no output", "@none", -1, 2},
        {"a device that went away shows the first entry", "Gone", -1, 0},
        {"the None entry's text is no output", "None", -1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tesk::outputChoice::outputDeviceId(box, c.device), c.id) << c.name;
        EXPECT_EQ(tesk::outputChoice::shownIndex(box, c.device), c.shown) << c.name;
    }
    EXPECT_EQ(tesk::outputChoice::shownIndex({}, QStringLiteral("USB Keys:0")), -1);
}

}
