// Vibrato carried through ties, and the bars an alternate-ending bracket covers.
#include "view_score_builder.h"

#include "view/effect_lines.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tesk::engraving {
namespace {

using testing::played;
using testing::rested;
using testing::tab;
using testing::tied;
using testing::TrackBuilder;

Note vibrato(Note note)
{
    note.vibrato = true;
    return note;
}

TEST(EffectLines, VibratoContinuesThroughTiesUntilARestOrAnUntiedNote)
{
    struct Case {
        const char* name;
        std::function<Track()> make;
        std::vector<std::uint16_t> flags;  // per beat of the first bar, voice 0 first
    };
    const Case cases[] = {
        {"a vibrato note tied over two further notes", [] {
             return TrackBuilder()
                 .bar()
                 .beat(played(4, {vibrato(tab(1, 5))}))
                 .beats(2, played(4, {tied(tab(1, 5))}))
                 .beat(played(4, {tab(1, 5)}))
                 .build();
         }, {1, 1, 1, 0}},
        {"a rest in the voice stops it", [] {
             return TrackBuilder()
                 .bar()
                 .beat(played(4, {vibrato(tab(1, 5))}))
                 .beat(rested(4))
                 .beat(played(4, {tied(tab(1, 5))}))
                 .build();
         }, {1, 0, 0}},
        {"a tie on another string inherits nothing", [] {
             return TrackBuilder().bar().beat(played(4, {vibrato(tab(1, 5))})).beat(played(4, {tied(tab(2, 5))})).build();
         }, {1, 0}},
        {"a beat vibrato is carried in the high byte", [] {
             TrackBuilder b;
             b.bar().beat(played(4, {tab(1, 5)}));
             b.lastBeat().vibrato = true;
             b.beat(played(4, {tied(tab(1, 5))}));
             return b.build();
         }, {0x100, 0x100}},
        {"a rest in the other voice does not stop it", [] {
             TrackBuilder b;
             b.bar().beat(played(2, {vibrato(tab(1, 5))})).beat(played(2, {tied(tab(1, 5))}));
             b.voice(1).beat(rested(1));
             return b.build();
         }, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        const Track track = c.make();
        const VibratoFlags flags = vibratoContinuation(track);
        const auto& beats = track.measures[0].beats;
        ASSERT_EQ(beats.size(), c.flags.size()) << c.name;
        for (std::size_t i = 0; i < beats.size(); ++i)
            EXPECT_EQ(flags.at(&beats[i]), c.flags[i]) << c.name << ", beat " << i;
    }
}

TEST(EffectLines, VibratoCrossesBarLines)
{
    const Track track =
        TrackBuilder().bar().beat(played(1, {vibrato(tab(3, 2))})).bar().beat(played(1, {tied(tab(3, 2))})).build();
    EXPECT_EQ(vibratoContinuation(track).at(&track.measures[1].beats[0]), noteVibratoFlag);
}

TEST(EffectLines, EndingBracketsReachTheClosingRepeat)
{
    struct Case {
        const char* name;
        std::function<void(std::vector<Measure>&)> change;
        std::vector<int> masks;
    };
    const Case cases[] = {
        {"an ending spans plain bars up to the closing repeat", [](std::vector<Measure>& m) {
             m[1].repeatAlternative = 1;
             m[3].repeatClose = 1;
         }, {0, 1, 1, 1, 0}},
        {"a bar opening a repeat stops the span", [](std::vector<Measure>& m) {
             m[1].repeatAlternative = 1;
             m[2].isRepeatOpen = true;
             m[3].repeatClose = 1;
         }, {0, 1, 0, 0, 0}},
        {"the next ending stops the span", [](std::vector<Measure>& m) {
             m[1].repeatAlternative = 1;
             m[2].repeatAlternative = 2;
         }, {0, 1, 2, 0, 0}},
        {"an ending with its own closing repeat covers its bar", [](std::vector<Measure>& m) {
             m[1].repeatAlternative = 3;
             m[1].repeatClose = 2;
             m[2].repeatClose = 1;
         }, {0, 3, 0, 0, 0}},
        {"without a closing repeat the span is the bar alone", [](std::vector<Measure>& m) {
             m[3].repeatAlternative = 4;
         }, {0, 0, 0, 4, 0}},
    };
    for (const Case& c : cases) {
        Track track = TrackBuilder().bar().bar().bar().bar().bar().build();
        c.change(track.measures);
        EXPECT_EQ(endingMasks(track), c.masks) << c.name;
    }
}

}
}
