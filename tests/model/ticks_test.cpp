/*
 * Pins the conversion of written durations and time signatures to ticks, where a quarter is 960
 * and a whole 3840. Results are whole ticks, and zero divisors give 0.
 */
#include "model/ticks.h"

#include "model/score_builder.h"

#include <gtest/gtest.h>

namespace {

using tesk::Json;
using tesk::testing::duration;

struct DurationCase {
    const char* name;
    Json duration;
    int ticks;
};

// A dot adds half, so a quarter becomes 1440. A tuplet multiplies by times over enters: a
// septuplet sixteenth is 240 x 4 / 7 = 137.14, cut to 137.
TEST(DurationTicks, WrittenDurationsGiveTheirTicks)
{
    const DurationCase cases[] = {
        {"whole", duration(1), 3840},
        {"quarter", duration(4), 960},
        {"128th", duration(128), 30},
        {"dotted quarter", duration(4, true), 1440},
        {"dotted eighth", duration(8, true), 720},
        {"triplet eighth", duration(8, false, 3, 2), 320},
        {"quintuplet sixteenth", duration(16, false, 5, 4), 192},
        {"septuplet sixteenth rounds down", duration(16, false, 7, 4), 137},
        {"value 3", duration(3), 1280},
        {"value 0 takes no time", duration(0), 0},
        {"enters 0 takes no time", duration(4, false, 0, 1), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::editing::durationTicks(c.duration), c.ticks) << c.name;
}

// A dotted whole is 5760 ticks; times 2147483647 it fits only the wide result, and the int version
// stops at 2147483647.
TEST(DurationTicks, HugeTupletNumbersDoNotOverflow)
{
    const Json huge = duration(1, true, 1, 2147483647);
    EXPECT_EQ(tesk::editing::wideDurationTicks(huge), 5760LL * 2147483647LL);
    EXPECT_EQ(tesk::editing::durationTicks(huge), 2147483647);
}

TEST(DurationTicks, DottedMustBeABoolean)
{
    Json bad = duration(4);
    bad["isDotted"] = 1;
    EXPECT_THROW(tesk::editing::durationTicks(bad), Json::type_error);
}

// For 7/8 this is 7 x 3840 / 8 = 3360.
TEST(BarTicks, BarLengthIsNumeratorWholesOverDenominator)
{
    struct Case {
        int numerator, denominator;
        long long ticks;
    };
    const Case cases[] = {{4, 4, 3840}, {3, 4, 2880}, {6, 8, 2880}, {7, 8, 3360}, {5, 16, 1200}, {128, 1, 491520}, {4, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(tesk::barTicks(c.numerator, c.denominator), c.ticks) << c.numerator << "/" << c.denominator;
}

}
