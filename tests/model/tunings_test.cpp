/*
 * Checks the default tuning for a number of strings and the transposition worked out from a
 * tuning. The transposition compares each string with the default tuning of the same length and
 * negates the offset that enough strings share. The last test takes the same route from a Track.
 */
#include "model/tunings.h"

#include "model/score.h"

#include <gtest/gtest.h>

namespace {

using tesk::defaultTuning;
using tesk::tuningTransposition;

TEST(DefaultTuning, FollowsTheReferenceForEachStringCount)
{
    // Up to five strings the values run down from 43, and from six on they run down from 64, with
    // each further low string 5 below the last. Zero or a negative count gives an empty tuning.
    const struct {
        int strings;
        std::vector<int> tuning;
    } cases[] = {
        {-3, {}},
        {0, {}},
        {1, {43}},
        {4, {43, 38, 33, 28}},
        {5, {43, 38, 33, 28, 23}},
        {6, {64, 59, 55, 50, 45, 40}},
        {7, {64, 59, 55, 50, 45, 40, 35}},
        {8, {64, 59, 55, 50, 45, 40, 35, 30}},
        {9, {64, 59, 55, 50, 45, 40, 35, 30, 25}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(defaultTuning(c.strings), c.tuning) << c.strings << " strings";
}

TEST(TuningTransposition, IsMinusTheOffsetSharedByTwoThirdsOfTheStrings)
{
    // {41, 36, 33} against the default {43, 38, 33} gives offsets -2, -2 and 0; two of three
    // agree, so the result is 2. Three strings at -1 and three at -2 are only half each, so the
    // result is 0.
    const struct {
        const char* name;
        std::vector<int> tuning;
        bool percussion;
        int expected;
    } cases[] = {
        {"standard six strings", {64, 59, 55, 50, 45, 40}, false, 0},
        {"half step down", {63, 58, 54, 49, 44, 39}, false, 1},
        {"whole step down", {62, 57, 53, 48, 43, 38}, false, 2},
        {"half step up", {65, 60, 56, 51, 46, 41}, false, -1},
        {"drop D", {64, 59, 55, 50, 45, 38}, false, 0},
        {"three at -1 and three at -2", {63, 58, 54, 48, 43, 38}, false, 0},
        {"two of three strings suffice", {41, 36, 33}, false, 2},
        {"seven strings with one off", {64, 59, 55, 50, 45, 40, 33}, false, 0},
        {"four-string bass standard", {43, 38, 33, 28}, false, 0},
        {"single string", {40}, false, 3},
        {"percussion ignores its strings", {63, 58, 54, 49, 44, 39}, true, 0},
        {"no strings", {}, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tuningTransposition(c.tuning, c.percussion), c.expected) << c.name;
}

TEST(TuningTransposition, CompiledTrackUsesItsTuningAndPercussionFlag)
{
    tesk::Track track;
    track.tuning = {62, 57, 53, 48, 43, 38};
    track.stringCount = 6;
    EXPECT_EQ(tuningTransposition(track), 2);
    // The tuning is left as it was, so the flag alone turns 2 into 0.
    track.isPercussionTrack = true;
    EXPECT_EQ(tuningTransposition(track), 0);
}

}
