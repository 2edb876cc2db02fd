/*
 * Checks how a length in ticks is split into note durations whose lengths add up to it exactly,
 * shortest first. Fixed cases compare the spelling, and a sweep over many lengths compares sums,
 * order and the set of lengths that cannot be split. Lengths from 0 to 131072 are in range;
 * outside it, or where no spelling exists, the split returns false and leaves the list empty.
 * hasRhythmicParts must give the same answer without building a list.
 */
#include "editing/rhythmic_parts.h"

#include "model/ticks.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using tesk::Json;

// "4", "4." or "4:3/2" for a Duration: value, dot, tuplet.
std::string spelled(const Json& duration)
{
    std::string text = std::to_string(duration["value"].get<int>());
    if (duration["isDotted"].get<bool>())
        text += ".";
    if (duration["tuplet"]["enters"].get<int>() != 1)
        text += ":" + std::to_string(duration["tuplet"]["enters"].get<int>()) + "/"
                + std::to_string(duration["tuplet"]["times"].get<int>());
    return text;
}

// The expectation does not stop the test, so a refused length is reported here and then comes back
// as an empty list.
std::vector<std::string> splitOf(int length)
{
    std::vector<Json> parts;
    EXPECT_TRUE(tesk::editing::rhythmicParts(length, parts)) << length;
    std::vector<std::string> texts;
    for (const Json& part : parts)
        texts.push_back(spelled(part));
    return texts;
}

struct SplitCase {
    const char* name;
    int length;
    std::vector<std::string> parts;
};

TEST(RhythmicParts, SpellsTheListedLengths)
{
    // Tuplet lengths drop their fraction: 16. in 7:4 is 360 * 4 / 7 = 205, which with the 45 of a
    // dotted 128th makes 250, and a 128th in 7:4 is 30 * 4 / 7 = 17.
    const SplitCase cases[] = {
        {"zero is no parts", 0, {}},
        {"quarter", 960, {"4"}},
        {"dotted quarter", 1440, {"4."}},
        {"dotted whole", 5760, {"1."}},
        {"sixteenth then quarter", 1200, {"16", "4"}},
        {"eighth then half", 2400, {"8", "2"}},
        {"eighth then dotted half", 3360, {"8", "2."}},
        {"half then dotted whole", 7680, {"2", "1."}},
        {"triplet quarter", 640, {"4:3/2"}},
        {"triplet sixty-fourth then sixty-fourth", 100, {"64:3/2", "64"}},
        {"triplet sixty-fourth then quarter", 1000, {"64:3/2", "4"}},
        {"dotted 128th then dotted sixteenth in 7:4", 250, {"128.", "16.:7/4"}},
        {"128th in 7:4", 17, {"128:7/4"}},
        {"dotted 128th", 45, {"128."}},
        {"128th then dotted 128th", 75, {"128", "128."}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(splitOf(c.length), c.parts) << c.name;
}

TEST(RhythmicParts, LongestSpanTakesTwentySevenParts)
{
    // The first five parts last 17 + 45 + 90 + 360 + 3840 = 4352 ticks, and 22 dotted wholes add
    // 126720, which makes 131072.
    std::vector<std::string> expected{"128:7/4", "128.", "64.", "16.", "1"};
    expected.insert(expected.end(), 22, "1.");
    EXPECT_EQ(splitOf(131072), expected);
}

TEST(RhythmicParts, RefusesOutsideTheSpanAndEmptiesTheList)
{
    for (const int length : {-1, -960, 131073, 1 << 30}) {
        // The list starts with an entry, so an empty list afterwards proves that the call cleared
        // it.
        std::vector<Json> parts{Json::object()};
        EXPECT_FALSE(tesk::editing::rhythmicParts(length, parts)) << length;
        EXPECT_TRUE(parts.empty()) << length;
        EXPECT_FALSE(tesk::editing::hasRhythmicParts(length)) << length;
    }
    std::vector<Json> parts{Json::object()};
    EXPECT_TRUE(tesk::editing::rhythmicParts(0, parts));
    EXPECT_TRUE(parts.empty());
}

// Every length up to 2,000 and a sample beyond: the parts add up, never get shorter in time order, and the
// lengths without a spelling are exactly the known ones, also for the quick question whether one exists.
TEST(RhythmicParts, PartsAddUpAndFailOnlyWhereNoSpellingExists)
{
    // Lengths absent from this set must split: 20, for instance, is a 128th in 3:2 (30 * 2 / 3),
    // and 47 is 17 + 30.
    std::set<int> unspellable{18, 19, 21, 22, 23, 26, 27, 28, 29, 31, 32, 33, 35, 38, 39, 43, 46, 52, 63};
    for (int l = 1; l <= 16; ++l)
        unspellable.insert(l);
    std::vector<int> lengths;
    for (int l = 1; l <= 2000; ++l)
        lengths.push_back(l);
    for (int l = 2001; l <= 131072; l += 1733)
        lengths.push_back(l);
    // The steps of 1733 end at 130243, so a length close to the upper limit is added by hand.
    lengths.push_back(131071);
    for (const int length : lengths) {
        std::vector<Json> parts;
        const bool split = tesk::editing::rhythmicParts(length, parts);
        ASSERT_EQ(split, unspellable.count(length) == 0) << length;
        ASSERT_EQ(tesk::editing::hasRhythmicParts(length), split) << length;
        if (!split) {
            EXPECT_TRUE(parts.empty());
            continue;
        }
        int sum = 0;
        int previous = 0;
        for (const Json& part : parts) {
            const int ticks = tesk::editing::durationTicks(part);
            // Equal neighbours are allowed, since long spans repeat the dotted whole.
            EXPECT_GE(ticks, previous) << length;
            previous = ticks;
            sum += ticks;
        }
        ASSERT_EQ(sum, length);
    }
}

}
