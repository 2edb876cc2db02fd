// Two voices on one staff: the first voice's heads step aside where they meet or cross the second voice's, and
// rests move away from the other voice, clear of its heads.
#include "view_score_builder.h"

#include "view/stems.h"
#include "view/voice_placement.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tesk::engraving {
namespace {

using testing::played;
using testing::rested;
using testing::tab;
using testing::TrackBuilder;

constexpr double s = 6;

TEST(VoicePlacement, FirstVoiceStepsAsideWhereItMeetsOrCrossesTheSecond)
{
    // Written an octave above the sound: the open B string is B4 on the middle line, A4 (string 3, fret 2) a
    // second under it, G4 (open G string) a third under it, E5 (open E string) a fifth over it and E3 (open low E
    // string) far below the staff.
    struct Case {
        const char* name;
        Note first;
        Note second;
        bool secondStartsLater;
        bool aside;
    };
    const Case cases[] = {
        {"first voice a third above the second: no clash", tab(2, 0), tab(3, 0), false, false},
        {"first voice a second above the second: heads touch", tab(2, 0), tab(3, 2), false, true},
        {"the same note in both voices", tab(2, 0), tab(2, 0), false, true},
        {"first voice a fifth above the second: no clash", tab(1, 0), tab(2, 0), false, false},
        {"crossed voices: first voice under the second", tab(6, 0), tab(2, 0), false, true},
        {"the second voice starts later: nothing meets", tab(6, 0), tab(2, 0), true, false},
    };
    for (const Case& c : cases) {
        TrackBuilder b;
        b.bar().beat(played(2, {c.first})).voice(1);
        if (c.secondStartsLater)
            b.beat(rested(4));
        b.beat(played(4, {c.second}));
        const Track track = b.build();
        const Measure& bar = track.measures[0];
        const Beat* second = secondVoiceBeside(track, bar, bar.beats[0], s, 0);
        EXPECT_EQ(second != nullptr, c.aside) << c.name;
        if (second != nullptr) {
            EXPECT_EQ(second->voice, 1) << c.name;
        }
        EXPECT_EQ(secondVoiceBeside(track, bar, bar.beats.back(), s, 0), nullptr)
            << c.name << ": only the first voice steps aside";
    }
}

TEST(VoicePlacement, RestsMoveAwayFromTheOtherVoiceUntilClearOfItsHeads)
{
    // A rest box from 1.5 to 2.5 spaces below the top line (the middle of the staff), as a quarter rest stands.
    const double top = 1.5 * s;
    const double bottom = 2.5 * s;
    struct Case {
        const char* name;
        std::function<Track()> make;
        double shift;
    };
    const Case cases[] = {
        {"one voice: the rest stays", [] { return TrackBuilder().bar().beat(rested(4)).build(); }, 0},
        {"second-voice rest under a high first voice: two spaces down", [] {
             return TrackBuilder().bar().beat(played(1, {tab(1, 12)})).voice(1).beat(rested(4)).build();
         }, 2 * s},
        {"second-voice rest under a first voice on the bottom line: down until clear of its head", [] {
             // E4 on the bottom line (string 4, fret 2): the rest's top keeps half a space and one unit below it.
             return TrackBuilder().bar().beat(played(1, {tab(4, 2)})).voice(1).beat(rested(4)).build();
         }, 4 * s},
        {"first-voice rest over a low second voice: two spaces up", [] {
             return TrackBuilder().bar().beat(rested(4)).voice(1).beat(played(1, {tab(6, 0)})).build();
         }, -2 * s},
        {"first-voice rest over a second voice on the top line: up until clear of its head", [] {
             // F5 on the top line (string 1, fret 1).
             return TrackBuilder().bar().beat(rested(4)).voice(1).beat(played(1, {tab(1, 1)})).build();
         }, -4 * s},
        {"a head sounding before the rest does not count", [] {
             return TrackBuilder().bar().beat(played(4, {tab(1, 0)})).beat(rested(4)).voice(1).beats(2, rested(4))
                 .build();
         }, 2 * s},
    };
    for (const Case& c : cases) {
        const Track track = c.make();
        const Measure& bar = track.measures[0];
        const Beat& rest = bar.beats.back().status == 2 && bar.beats.back().voice == 1 ? bar.beats.back()
                                                                                        : bar.beats[0];
        EXPECT_NEAR(restShift(track, bar, rest, top, bottom, s, 0), c.shift, 1e-9) << c.name;
    }
}

}
}
