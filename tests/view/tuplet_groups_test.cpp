// Tuplet brackets: runs of beats of one ratio, closed when they make whole tuplets or reach a beat boundary.
#include "view_score_builder.h"

#include "view/tuplet_groups.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tesk::engraving {
namespace {

using testing::dotted;
using testing::played;
using testing::rested;
using testing::tab;
using testing::TrackBuilder;
using testing::tuplet;

// Turns the groups' beat pointers into positions in bar.beats. The subtraction is valid only if
// the groups were made from this very bar, not from a copy, and its beats have not been
// reallocated since.
std::vector<std::vector<int>> indexes(const Measure& bar, const BeatGroups& groups)
{
    std::vector<std::vector<int>> result;
    for (const auto& group : groups) {
        result.emplace_back();
        for (const Beat* beat : group)
            result.back().push_back(static_cast<int>(beat - bar.beats.data()));
    }
    return result;
}

TEST(TupletGroups, BeatSpanIsADottedQuarterInCompoundEighthMeters)
{
    struct Case {
        int numerator;
        int denominator;
        int span;
    };
    // A quarter is 960 ticks and an eighth 480, so 6/8 gives 3 * 480 = 1440. 7/8 does not divide
    // into threes and 6/16 does not count in eighths, so both keep 960.
    for (const Case c : {Case{6, 8, 1440}, Case{9, 8, 1440}, Case{12, 8, 1440}, Case{7, 8, 960}, Case{6, 16, 960},
                         Case{3, 4, 960}}) {
        Measure bar;
        bar.numerator = c.numerator;
        bar.denominator = c.denominator;
        EXPECT_EQ(beatSpan(bar), c.span) << c.numerator << "/" << c.denominator;
    }
}

TEST(TupletGroups, RunsCloseAtWholeTupletsBoundariesAndInterruptions)
{
    // A triplet eighth lasts 480 * 2 / 3 = 320 ticks and a triplet sixteenth 160. The builder
    // stamps start and voice on its own copies, so the cases can share these two beats.
    const Beat eighth3 = tuplet(played(8, {tab(1, 0)}), 3, 2);
    const Beat sixteenth3 = tuplet(played(16, {tab(1, 0)}), 3, 2);
    struct Case {
        const char* name;
        std::function<Track()> make;
        std::vector<std::vector<int>> groups;
    };
    const Case cases[] = {
        {"three triplet eighths", [&] { return TrackBuilder().bar().beats(3, eighth3).build(); }, {{0, 1, 2}}},
        {"six triplet sixteenths make two groups", [&] { return TrackBuilder().bar().beats(6, sixteenth3).build(); },
         {{0, 1, 2}, {3, 4, 5}}},
        {"a triplet quarter and eighth close on the beat boundary", [&] {
             // 640 + 320 ticks reach the beat boundary at 960, which closes the group with only
             // two beats in it.
             return TrackBuilder()
                 .bar()
                 .beat(tuplet(played(4, {tab(1, 0)}), 3, 2))
                 .beat(eighth3)
                 .beat(tuplet(played(4, {tab(1, 0)}), 3, 2))
                 .beat(eighth3)
                 .build();
         }, {{0, 1}, {2, 3}}},
        {"three triplet sixteenths and a triplet dotted eighth fill one beat: one group per beat", [&] {
             // The sixteenths fill 480 ticks and the dotted eighth the other 480. The first three
             // do not close as a group of their own here, unlike in the case of six sixteenths.
             const Beat dottedEighth3 = tuplet(dotted(played(8, {tab(1, 0)})), 3, 2);
             return TrackBuilder().bar().beats(3, sixteenth3).beat(dottedEighth3).beats(3, sixteenth3)
                 .beat(dottedEighth3).build();
         }, {{0, 1, 2, 3}, {4, 5, 6, 7}}},
        {"another ratio starts a new group", [&] {
             // The two eighths stop at 640 ticks, short of a whole triplet, and still form a
             // group. The five sixteenths of 192 ticks then run across the beat boundary at 960
             // without being split.
             return TrackBuilder().bar().beats(2, eighth3).beats(5, tuplet(played(16, {tab(1, 0)}), 5, 4)).build();
         }, {{0, 1}, {2, 3, 4, 5, 6}}},
        {"a gap starts a new group", [&] {
             TrackBuilder b;
             b.bar().beats(3, eighth3);
             // Moves the third beat 5 ticks past the end of the second, so it no longer follows on
             // and stands in a group alone.
             b.last().beats[2].start += 5;
             return b.build();
         }, {{0, 1}, {2}}},
        {"a plain beat closes the run", [&] {
             // The plain beat, index 2, belongs to no group, and the single triplet eighth after
             // it still gets one.
             return TrackBuilder().bar().beats(2, eighth3).beat(played(8, {tab(1, 0)})).beat(eighth3).build();
         }, {{0, 1}, {3}}},
        {"rests with a ratio take part", [&] {
             return TrackBuilder().bar().beat(eighth3).beat(tuplet(rested(8), 3, 2)).beat(eighth3).build();
         }, {{0, 1, 2}}},
        {"each voice has its own groups, first voice first", [&] {
             TrackBuilder b;
             // Voice 1 is filled first, but the builder inserts voice 0's beats ahead of it, so
             // indexes 0 to 2 are the sixteenths.
             b.bar().voice(1).beats(3, eighth3).voice(0).beats(3, sixteenth3);
             return b.build();
         }, {{0, 1, 2}, {3, 4, 5}}},
    };
    for (const Case& c : cases) {
        // The track is held in a local because the groups point into its beats.
        const Track track = c.make();
        const Measure& bar = track.measures[0];
        EXPECT_EQ(indexes(bar, tupletGroups(bar)), c.groups) << c.name;
    }
}

TEST(TupletGroups, GroupsAreInStartOrderWhateverTheStoredOrder)
{
    TrackBuilder b;
    b.bar().beats(3, tuplet(played(8, {tab(1, 0)}), 3, 2));
    Track track = b.build();
    // Only the stored places change: the beats keep their starts, so the bar now lists 1600, 1280,
    // 960.
    std::swap(track.measures[0].beats[0], track.measures[0].beats[2]);
    const BeatGroups groups = tupletGroups(track.measures[0]);
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].size(), 3u);
    EXPECT_LT(groups[0][0]->start, groups[0][1]->start);
    EXPECT_LT(groups[0][1]->start, groups[0][2]->start);
}

}
}
