#pragma once
// Two tracks, the first of which bends and dives on the second's own channel between that track's notes, because it
// names that channel for its effects; shared by the tests of note rendering, live mixing and MIDI export.
#include "tests/playback/test_score.h"

namespace tesk::testing {

// Two bars of 4/4, 960 ticks a quarter. Track 1 plays on channel 0 with effect channel 1 (program 25, bank 2, volume
// 90, pan 30): it holds B3 (59) through each bar on string 2, so that its bent notes need another channel, and on
// beat 2 bends E4 (64) up a whole tone in bar 1 and dives it two octaves with the tremolo bar in bar 2, down by the
// middle of the beat. Track 2 plays on channel 1 (program 40, bank 0, volume 50, pan 100): G3 (55) on beats 1 and 3
// of bar 1 and on beats 1, 3 and 4 of bar 2, the last bent up a whole tone; on beat 2 of bar 2, while track 1 dives
// on its channel, its mix table turns its volume to 72 (9 of 16).
inline TestScore visitedChannel()
{
    TestScore score(2, 2);
    const auto sound = [&](int track, int channel, int effect, int program, int bank, int volume, int pan) {
        score.channel(track)["channel"] = channel;
        score.channel(track)["effectChannel"] = effect;
        score.channel(track)["instrument"] = program;
        score.channel(track)["bank"] = bank;
        score.channel(track)["volume"] = volume;
        score.channel(track)["balance"] = pan;
    };
    sound(0, 0, 1, 25, 2, 90, 30);
    sound(1, 1, 1, 40, 0, 50, 100);
    for (int bar = 0; bar < 2; ++bar) {
        score.beat(0, bar, 0, 4, 2);
        Json& bent = score.beat(0, bar, 0, 4);
        if (bar == 0)
            bent["notes"][0]["effect"]["bend"] = TestScore::bend({{0, 0}, {12, 4}});
        else
            bent["effect"]["tremoloBar"] = TestScore::bend({{0, 0}, {6, -48}, {12, -48}});
        score.beat(0, bar, 0, 2, 2);
        score.beat(0, bar, 1, 1)["notes"][0]["string"] = 2;
    }
    const auto g3 = [&](int bar) -> Json& {
        Json& beat = score.beat(1, bar, 0, 4);
        beat["notes"][0]["string"] = 3;
        return beat;
    };
    g3(0);
    score.beat(1, 0, 0, 4, 2);
    g3(0);
    score.beat(1, 0, 0, 4, 2);
    g3(1);
    TestScore::setMixChange(score.beat(1, 1, 0, 4, 2), TestScore::mixChange({{"volume", TestScore::mixItem(9)}}));
    g3(1);
    g3(1)["notes"][0]["effect"]["bend"] = TestScore::bend({{0, 0}, {12, 4}});
    return score;
}

}
