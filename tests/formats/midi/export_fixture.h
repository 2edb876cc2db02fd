#pragma once
// One score that uses everything a MIDI export has to get right, and what an export of it must hold in played
// ticks: a grace note before the first beat (which a file plays on the beat, taking 120 ticks of it, so that the
// first bar starts at tick 0), a marker, a repeat with two endings, triplet
// feel, a bend, a time signature change with a tempo ramp, and a drum track whose kick and electric snare the
// shipped "Basic Kit" map folds onto the main sounds.
#include "tests/playback/test_score.h"

namespace tesk::testing {

struct ExportFixture {
    static constexpr std::int64_t graceTicks = 120;
    // Played starts of the bars in played order 1, 2, 3, 2, 4, 5.
    static constexpr std::int64_t bar1 = 0;
    static constexpr std::int64_t bar2 = bar1 + 3840;
    static constexpr std::int64_t bar3 = bar2 + 3840;
    static constexpr std::int64_t bar2Again = bar3 + 3840;
    static constexpr std::int64_t bar4 = bar2Again + 3840;
    static constexpr std::int64_t bar5 = bar4 + 2880;
    static constexpr std::int64_t end = bar5 + 2880;

    static TestScore score()
    {
        TestScore score(2, 5);
        score.song()["title"] = "Export fixture";
        score.song()["tracks"][0]["name"] = "Lead";
        score.song()["tracks"][1]["name"] = "Drums";
        score.percussion(1);
        score.channel(1)["channel"] = 9;
        score.channel(1)["instrument"] = 0;
        score.marker(0, "Intro").repeatOpen(1).repeatClose(2, 1).alternative(2, 1).alternative(3, 2);
        score.tripletFeel(1, 1).timeSignature(3, 3, 4).timeSignature(4, 3, 4);

        Json& first = score.beat(0, 0, 0, 1)["notes"][0];
        first["effect"]["grace"] = TestScore::grace(2, 32);
        score.beats(0, 1, 0, 8, 8);
        for (Json& beat : score.song()["tracks"][0]["measures"][1]["voices"][0]["beats"])
            beat["notes"][0]["string"] = 2;
        Json& bent = score.beat(0, 2, 0, 4)["notes"][0];
        bent["value"] = 5;
        bent["effect"]["bend"] = TestScore::bend({{0, 0}, {6, 4}, {12, 4}});
        score.beats(0, 2, 0, 4, 3, 2);
        Json& ramp = score.beat(0, 3, 0, 2);
        ramp["duration"]["isDotted"] = true;
        ramp["notes"][0]["value"] = 3;
        TestScore::setMixChange(ramp, TestScore::mixChange({{"tempo", TestScore::mixItem(140, 2)}}));
        Json& last = score.beat(0, 4, 0, 2);
        last["duration"]["isDotted"] = true;
        last["notes"][0]["value"] = 7;

        score.beat(1, 0, 0, 1)["notes"][0]["value"] = 35;
        score.beats(1, 1, 0, 4, 4);
        for (Json& beat : score.song()["tracks"][1]["measures"][1]["voices"][0]["beats"])
            beat["notes"][0]["value"] = 38;
        score.beats(1, 2, 0, 1, 1, 2);
        score.beats(1, 3, 0, 4, 3);
        for (Json& beat : score.song()["tracks"][1]["measures"][3]["voices"][0]["beats"])
            beat["notes"][0]["value"] = 40;
        score.beats(1, 4, 0, 2, 1, 2).beats(1, 4, 0, 4, 1, 2);
        return score;
    }
};

}
