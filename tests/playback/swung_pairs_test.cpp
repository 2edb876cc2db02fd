/*
 * Checks which beats of a bar are paired for triplet feel. One helper lays written note values end
 * to end into a measure, working out starts and ticks as it goes. The other turns the index pairs
 * found for one voice into offsets from the bar start, checking the distance inside each pair on
 * the way, so a case needs to list only offsets.
 */
#include "playback/swung_pairs.h"

#include <gtest/gtest.h>

#include <initializer_list>

using tesk::Beat;
using tesk::Measure;

namespace {

// The defaults give a plain played note; a triplet is enters 3 and times 2, and status 2 makes a
// rest.
struct Written {
    int value;
    bool dotted = false;
    int enters = 1;
    int times = 1;
    int status = 1;
};

// One 4/4 bar starting at 960 whose voice 1 holds the given beats back to back.
Measure bar(int feel, std::initializer_list<Written> beats)
{
    Measure measure;
    measure.start = 960;
    measure.length = 3840;
    measure.tripletFeel = feel;
    int start = measure.start;
    for (const Written& w : beats) {
        Beat beat;
        beat.start = start;
        beat.durationValue = w.value;
        beat.isDotted = w.dotted;
        beat.tupletEnters = w.enters;
        beat.tupletTimes = w.times;
        beat.status = w.status;
        int ticks = 3840 / w.value;
        if (w.dotted)
            ticks += ticks / 2;
        // Multiplying before dividing keeps the integer result exact: a triplet eighth is 480 * 2
        // / 3 = 320 ticks.
        beat.ticks = ticks * w.times / w.enters;
        measure.beats.push_back(beat);
        start += beat.ticks;
    }
    return measure;
}

// The starts (offsets from the bar start) of the first note of every swung pair.
std::vector<int> pairStarts(const Measure& measure, int voice = 0)
{
    std::vector<int> starts;
    for (const auto& [first, second] : tesk::swungPairs(measure, voice)) {
        EXPECT_EQ(measure.beats[second].start - measure.beats[first].start, tesk::swingUnit(measure.tripletFeel));
        starts.push_back(measure.beats[first].start - measure.start);
    }
    return starts;
}

}

TEST(SwungPairs, WhichPairsTripletFeelSwings)
{
    struct Case {
        const char* name;
        Measure measure;
        std::vector<int> starts;
    };
    // With feel 1 a pair starts on a multiple of 960. The dotted quarter ends at 1440, so the
    // eighth there stays alone and the next two pair up at 1920.
    const Case cases[] = {
        {"eight straight eighths", bar(1, {{8}, {8}, {8}, {8}, {8}, {8}, {8}, {8}}), {0, 960, 1920, 2880}},
        {"eighths after a dotted quarter are off the grid until the next pair",
         bar(1, {{4, true}, {8}, {8}, {8}, {4}}), {1920}},
        {"triplet eighths never", bar(1, {{8, false, 3, 2}, {8, false, 3, 2}, {8, false, 3, 2}, {2}}), {}},
        {"dotted eighth and sixteenth never", bar(1, {{8, true}, {16}, {4}, {2}}), {}},
        {"eighth then quarter never", bar(1, {{8}, {4}, {8}, {2}}), {}},
        {"an eighth rest and an eighth note", bar(1, {{8, false, 1, 1, 2}, {8}, {4}, {2}}), {0}},
        {"sixteenth feel on a 480 grid", bar(2, {{16}, {16}, {16}, {16}, {4}, {2}}), {0, 480}},
        {"eighths in a sixteenth-feel bar", bar(2, {{8}, {8}, {4}, {2}}), {}},
        {"no feel", bar(0, {{8}, {8}, {4}, {2}}), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pairStarts(c.measure), c.starts) << c.name;
}

TEST(SwungPairs, VoicesSwingIndependentlyAndEmptyBeatsArePassedOver)
{
    Measure measure = bar(1, {{8}, {8}, {4}, {2}});
    Measure second = bar(1, {{4}, {8}, {8}, {2}});
    for (Beat beat : second.beats) {
        beat.voice = 1;
        measure.beats.push_back(beat);
    }
    // The copy keeps the first eighth's start, so the pair has to be indexes 0 and 2; taking index
    // 1 would give a distance of 0 instead of 480.
    Beat empty = measure.beats[0];
    empty.status = 0;
    measure.beats.insert(measure.beats.begin() + 1, empty); // takes no time between the two eighths
    EXPECT_EQ(pairStarts(measure, 0), std::vector<int>{0});
    EXPECT_EQ(pairStarts(measure, 1), std::vector<int>{960});
}
