// Bars named in messages as the user counts them: from 1, runs of three or more as a range, a long list cut short
// with the number of bars left unnamed.
#include <gtest/gtest.h>

#include "model/bar_list.h"

namespace {

TEST(BarList, NamesBarsFromOneWithRangesForRunsOfThreeOrMore)
{
    struct Case {
        const char* name;
        std::set<int> bars;
        QString text;
    };
    std::set<int> many;
    for (int bar = 0; bar < 40; bar += 2)
        many.insert(bar);
    const Case cases[] = {
        {"one bar", {4}, "bar 5"},
        {"two neighbours stay two", {8, 9}, "bars 9, 10"},
        {"a run of three", {1, 4, 5, 6, 7, 10}, "bars 2, 5\u20138, 11"},
        {"twenty scattered bars, twelve named", many, "bars 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 8 more"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tesk::barList(c.bars), c.text) << c.name;
}

}
