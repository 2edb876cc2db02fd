/*
 * Reads the mix in force for a track at a tick, as JSON, and checks it before and after a mix
 * change written on a beat. Channel settings supply the values until a change replaces them, and
 * both must come out in the scale that the change uses.
 */
#include "playback/mix_values.h"

#include "model/score.h"
#include "playback/test_score.h"

#include <gtest/gtest.h>

using tesk::Json;
using tesk::testing::TestScore;

TEST(MixValues, TheMixInForceInTheScalesOfAMixTableChange)
{
    TestScore source(2, 2);
    for (int t = 0; t < 2; ++t)
        for (int b = 0; b < 2; ++b)
            source.beats(t, b, 0, 4, 4);
    source.channel(0)["volume"] = 100;
    source.channel(0)["balance"] = 20;
    source.channel(0)["bank"] = 3;
    // Taken once all beats exist, since appending more could move this one in memory.
    Json& second = source.song()["tracks"][0]["measures"][0]["voices"][0]["beats"][1];
    TestScore::setMixChange(second, TestScore::mixChange({{"volume", TestScore::mixItem(12)},
                                                          {"instrument", TestScore::mixItem(40)},
                                                          {"tempo", TestScore::mixItem(90)}}));
    const tesk::Score score = source.build();
    struct Case {
        const char* name;
        std::int64_t tick;
        Json expected;
    };
    // The channel's 100 reads as 13 and its 20 as 3, rounded up from eighths. Fields the change
    // leaves out, such as balance and bank, carry on past it.
    const Case cases[] = {
        {"before the change", 1000,
         {{"instrument", 30}, {"volume", 13}, {"balance", 3}, {"chorus", 0}, {"reverb", 0}, {"phaser", 0},
          {"tremolo", 0}, {"bank", 3}, {"tempo", 120}}},
        {"from the change on", 1920,
         {{"instrument", 40}, {"volume", 12}, {"balance", 3}, {"chorus", 0}, {"reverb", 0}, {"phaser", 0},
          {"tremolo", 0}, {"bank", 3}, {"tempo", 90}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tesk::mixing::valuesAt(score, 0, c.tick), c.expected) << c.name;
    EXPECT_EQ(tesk::mixing::valuesAt(score, 1, 1920)["volume"], 13) << "the other track keeps its own";
    // Two tracks make 1 the last valid index.
    EXPECT_THROW(tesk::mixing::valuesAt(score, 2, 0), std::runtime_error);
}
