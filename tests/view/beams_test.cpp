// Beam grouping on the beat grid, beam lines and their slope limits, the per-bar beam cache and the beam bar.
#include "view_score_builder.h"

#include "view/beams.h"
#include "view/stems.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tesk::engraving {
namespace {

using testing::played;
using testing::rested;
using testing::tab;
using testing::TrackBuilder;

constexpr double s = layoutStaffSpace;

// Groups as indexes into the bar's stored beats.
std::vector<std::vector<int>> indexes(const Measure& bar, const BeatGroups& groups)
{
    std::vector<std::vector<int>> result;
    for (const auto& group : groups) {
        result.emplace_back();
        // The subtraction holds only while the groups point into this very bar's vector. Groups
        // made from a copy of the bar would give meaningless indexes.
        for (const Beat* beat : group)
            result.back().push_back(static_cast<int>(beat - bar.beats.data()));
    }
    return result;
}

TEST(Beams, GroupStartFollowsTheBeamListThenBeatSpans)
{
    Measure bar;
    // The list counts eighths of 480 ticks. A 3 covers offsets 0 to 1439, the 0 covers nothing and
    // the 1 covers 1440 to 1919. From 1920 on the list is used up and spans of 960 take over, so
    // 2879 belongs to 1920 and 2880 starts its own. An offset before the bar, such as -5, is held
    // at 0.
    bar.beams = {3, 0, 1};
    struct Case {
        int offset;
        int start;
    };
    for (const Case c : {Case{-5, 0}, Case{0, 0}, Case{1439, 0}, Case{1440, 1440}, Case{1919, 1440},
                         Case{1920, 1920}, Case{2879, 1920}, Case{2880, 2880}})
        EXPECT_EQ(beamGroupStart(bar, c.offset), c.start) << "offset " << c.offset;
}

// Each case is compared by beat index, so a beat left out of the expected groups, such as a rest
// or a quarter, must not turn up in a group at all. The order of the groups counts as well.
TEST(Beams, GroupsFollowTheMeterRestsAndBeamFlags)
{
    const Beat eighth = played(8, {tab(1, 0)});
    struct Case {
        const char* name;
        std::function<Track()> make;
        std::vector<std::vector<int>> groups;
    };
    const Case cases[] = {
        {"6/8 groups by dotted quarters", [&] { return TrackBuilder().bar(6, 8).beats(6, eighth).build(); },
         {{0, 1, 2}, {3, 4, 5}}},
        {"6/16 groups by quarters", [] { return TrackBuilder().bar(6, 16).beats(6, played(16, {tab(1, 0)})).build(); },
         {{0, 1, 2, 3}, {4, 5}}},
        {"a beam list of pairs", [&] {
             TrackBuilder b;
             b.bar().beats(8, eighth);
             // Two eighths make 960 ticks, so the edges of this list fall on the same offsets as
             // the quarter spans.
             b.last().beams = {2, 2, 2, 2};
             return b.build();
         }, {{0, 1}, {2, 3}, {4, 5}, {6, 7}}},
        {"eighths beyond the list fall back to quarter spans from the bar start", [&] {
             TrackBuilder b;
             b.bar().beats(8, eighth);
             // The list ends at 1440, in the middle of the quarter span from 960 to 1920. The
             // eighth at 1440 therefore stands alone, and the pairs begin again at 1920.
             b.last().beams = {3};
             return b.build();
         }, {{0, 1, 2}, {3}, {4, 5}, {6, 7}}},
        {"a rest splits a group", [&] {
             // The rest keeps index 2 among the stored beats but joins no group. The eighth at
             // 1440 has lost its partner and becomes a group of one.
             return TrackBuilder().bar().beats(2, eighth).beat(rested(8)).beats(5, eighth).build();
         }, {{0, 1}, {3}, {4, 5}, {6, 7}}},
        {"a forced beam crosses the grid", [&] {
             TrackBuilder b;
             b.bar().beats(8, eighth);
             // The third eighth starts at 960, where a new group would begin. The flag joins it to
             // the beat before it, and the eighth at 1440 follows it as usual.
             b.last().beats[2].forceBeam = true;
             return b.build();
         }, {{0, 1, 2, 3}, {4, 5}, {6, 7}}},
        {"a broken beam starts a new group", [&] {
             TrackBuilder b;
             b.bar().beats(4, eighth);
             // The flag separates a beat from the one before it. The third eighth starts at 960
             // and so begins a group of its own without any flag.
             b.last().beats[1].breakBeam = true;
             return b.build();
         }, {{0}, {1}, {2, 3}}},
        {"one beamable beat between quarters forms a group of one", [&] {
             return TrackBuilder().bar().beat(played(4, {tab(1, 0)})).beat(eighth).beat(played(4, {tab(1, 0)})).build();
         }, {{1}}},
        {"a gap between eighths splits a group", [&] {
             TrackBuilder b;
             b.bar().beats(2, eighth);
             // The first eighth ends at 480 and the second now starts at 490. Both are still in
             // the first quarter span, so it is the gap of 10 ticks that parts them.
             b.last().beats[1].start += 10;
             return b.build();
         }, {{0}, {1}}},
        {"a quintuplet of eighths over two beats is one group of five", [&] {
             // Each beat lasts 480 * 4 / 5 = 384 ticks, so the third runs from 768 to 1152, across
             // the quarter line. A plain grid would cut the tuplet there.
             return TrackBuilder().bar().beats(5, testing::tuplet(eighth, 5, 4)).beat(played(2, {tab(1, 0)})).build();
         }, {{0, 1, 2, 3, 4}}},
        {"triplet eighths keep one group per beat", [&] {
             // Three beats of 320 ticks fill exactly 960, so the tuplets end on the grid and stay
             // apart although they are alike.
             return TrackBuilder().bar().beats(6, testing::tuplet(eighth, 3, 2)).beat(played(2, {tab(1, 0)})).build();
         }, {{0, 1, 2}, {3, 4, 5}}},
        {"a sextuplet of sixteenths fills its beat as one group", [&] {
             return TrackBuilder()
                 .bar()
                 .beats(6, testing::tuplet(played(16, {tab(1, 0)}), 6, 4))
                 .beats(6, eighth)
                 .build();
         }, {{0, 1, 2, 3, 4, 5}, {6, 7}, {8, 9}, {10, 11}}},
        {"a septuplet of sixteenths over two beats is one group of seven", [&] {
             // The seven share 1920 ticks, about 274 each, and none of them starts at 960. As with
             // the quintuplet, the tuplet is held together over the quarter line.
             return TrackBuilder()
                 .bar()
                 .beats(7, testing::tuplet(played(16, {tab(1, 0)}), 7, 8))
                 .beat(played(2, {tab(1, 0)}))
                 .build();
         }, {{0, 1, 2, 3, 4, 5, 6}}},
        {"the second voice's groups come after the first's", [&] {
             TrackBuilder b;
             // Voice 1 is handed to the builder first, and both voices fill the same ticks. Beats
             // with the same start must not be mixed into one group.
             b.bar().voice(1).beats(2, eighth).voice(0).beats(2, eighth);
             return b.build();
         }, {{0, 1}, {2, 3}}},
    };
    for (const Case& c : cases) {
        // The track has to outlive the comparison, because the groups hold pointers to its beats.
        const Track track = c.make();
        const Measure& bar = track.measures[0];
        EXPECT_EQ(indexes(bar, beamGroups(bar)), c.groups) << c.name;
    }
}

MeasureBox boxAt(const Measure& bar, const std::vector<double>& xs)
{
    MeasureBox box;
    // Beats and columns are paired by index until the shorter list ends. Beats beyond the given
    // columns get no position, which the test for a column per beat relies on.
    for (std::size_t i = 0; i < bar.beats.size() && i < xs.size(); ++i)
        box.positions[bar.beats[i].start] = xs[i];
    return box;
}

std::vector<const Beat*> all(const Measure& bar)
{
    std::vector<const Beat*> result;
    // The loop variable must be a reference, since the address of a copy would be dead after its
    // turn. The whole bar is handed over as one group, without asking the beat grid.
    for (const Beat& beat : bar.beats)
        result.push_back(&beat);
    return result;
}

TEST(Beams, BeamLineSlopesWithTheMelodyWithinLimits)
{
    // String 3 (G3): frets 0, 2, 4, 5 rise G3 A3 B3 C4, below the middle line, so stems point up.
    const Track rising = TrackBuilder()
                             .bar()
                             .beat(played(8, {tab(3, 0)}))
                             .beat(played(8, {tab(3, 2)}))
                             .beat(played(8, {tab(3, 4)}))
                             .beat(played(8, {tab(3, 5)}))
                             .build();
    Track upAndDown = rising;
    // The two swaps turn the frets 0, 2, 4, 5 into 0, 4, 5, 2. The last note is still higher than
    // the first, so the ends alone would give a slope, and it is the turn in between that makes
    // the beam horizontal.
    std::swap(upAndDown.measures[0].beats[2].notes, upAndDown.measures[0].beats[3].notes);
    std::swap(upAndDown.measures[0].beats[1].notes, upAndDown.measures[0].beats[3].notes);

    // A step is half a staff space, and y grows downward, so a rise is negative. Over the 60
    // between the outer columns the slope is -1.5 * s / 3 / 60. With columns 2 apart the distance
    // is 6 and the slope would be ten times as steep, which is past the limit.
    const double rise = -1.5 * s;  // G3 to C4: three steps up
    struct Case {
        const char* name;
        const Track* track;
        std::vector<double> xs;
        bool flat;
        double slope;
    };
    const Case cases[] = {
        {"a rising group slopes by the tip difference per gap over the x distance", &rising, {10, 30, 50, 70}, false,
         rise / 3 / 60},
        {"a steep short group is limited to 0.15", &rising, {10, 12, 14, 16}, false, -0.15},
        {"the track setting keeps every beam horizontal", &rising, {10, 30, 50, 70}, true, 0},
        {"a melody that turns gets a horizontal beam", &upAndDown, {10, 30, 50, 70}, false, 0},
    };
    for (const Case& c : cases) {
        const Measure& bar = c.track->measures[0];
        const auto group = all(bar);
        const auto stems = beamLine(*c.track, bar, group, c.flat, 100, boxAt(bar, c.xs), s, 0);
        // This must stop the test, because the lookups below throw for a beat that has no stem.
        ASSERT_EQ(stems.size(), 4u) << c.name;
        for (std::size_t i = 0; i < group.size(); ++i) {
            const Stem& stem = stems.at(group[i]);
            EXPECT_TRUE(stem.up) << c.name;
            // Tips are compared with the first tip, so the check fixes the slope and leaves the
            // height of the line open.
            EXPECT_NEAR(stem.tip - stems.at(group[0]).tip, c.slope * (c.xs[i] - c.xs[0]), 1e-9) << c.name << " beat " << i;
            const Stem own = stemGeometry(*c.track, bar, *group[i], 1, s, 0);
            // With stems up a smaller y is a longer stem. The line has to be placed so that each
            // tip lies at or above the tip the beat would have alone, while the base stays where
            // it was.
            EXPECT_LE(stem.tip, own.tip + 1e-9) << c.name << ": no stem gets shorter than its own length";
            EXPECT_DOUBLE_EQ(stem.base, own.base) << c.name;
        }
    }
    // An empty group returns before any column is looked up, so an empty box does no harm.
    EXPECT_TRUE(beamLine(rising, rising.measures[0], {}, false, 0, MeasureBox{}, s, 0).empty());
}

TEST(Beams, BeamLineNeedsAColumnForEveryBeat)
{
    const Track track = TrackBuilder().bar().beats(2, played(8, {tab(1, 0)})).build();
    const Measure& bar = track.measures[0];
    // The box has a column for the first eighth alone. The second must raise an error and not be
    // drawn at some default x.
    EXPECT_THROW(beamLine(track, bar, all(bar), false, 0, boxAt(bar, {10}), s, 0), std::out_of_range);
}

TEST(Beams, MeasureBeamsHoldsStemsBeamedBeatsAndGroups)
{
    const Track track = TrackBuilder()
                            .bar()
                            .beats(2, played(8, {tab(1, 0)}))
                            .beat(played(8, {tab(1, 0)}))
                            .beat(rested(8))
                            .beat(played(2, {tab(1, 0)}))
                            .beat(Beat{})
                            .build();
    const Measure& bar = track.measures[0];
    const MeasureBeams beams = measureBeams(track, bar, boxAt(bar, {10, 30, 50, 70, 90, 110}), 0, false, s, 0);
    EXPECT_EQ(beams.beats.size(), 5u) << "every beat but the empty one";
    EXPECT_EQ(beams.stems.size(), 4u) << "every beat with notes";
    // The eighths at 0 and 480 share a beam. The one at 960 has a rest after it, so it is counted
    // as a group below but not as a beamed beat.
    EXPECT_EQ(beams.beamed.size(), 2u) << "the third eighth begins the next beat and stands alone";
    EXPECT_EQ(beams.beamGroups.size(), 2u);
    EXPECT_TRUE(beams.tupletGroups.empty());
}

TEST(Beams, CacheServesABarUntilItIsDroppedAndEmptiesWhenFull)
{
    const Track track = TrackBuilder().bar().beats(2, played(8, {tab(1, 0)})).build();
    const Measure& bar = track.measures[0];
    BeamLayoutCache cache;
    const MeasureBeams& first = cache.get(track, bar, boxAt(bar, {10, 30}), 0, false, s, 0);
    // The box is empty, so working the bar out again would find no columns for its two eighths.
    // The equal address shows that the stored entry itself is returned.
    EXPECT_EQ(&cache.get(track, bar, MeasureBox{}, 0, false, s, 0), &first) << "a hit does not read the box";
    cache.drop(&bar);
    EXPECT_EQ(cache.size(), 0u);

    // Entries go by the address of the bar, as drop shows, so equal empty bars still take one
    // entry each. They have no beats and need no columns.
    const std::vector<Measure> empties(BeamLayoutCache::capacity + 1);
    for (std::size_t i = 0; i < BeamLayoutCache::capacity; ++i)
        cache.get(track, empties[i], MeasureBox{}, 0, false, s, 0);
    EXPECT_EQ(cache.size(), BeamLayoutCache::capacity);
    // One bar more than the capacity clears the whole cache before it is stored, which leaves a
    // size of 1. A reference from an earlier get must therefore not be kept across later calls.
    cache.get(track, empties.back(), MeasureBox{}, 0, false, s, 0);
    EXPECT_EQ(cache.size(), 1u);
}

TEST(Beams, BeamBarsStackTowardTheHeads)
{
    // Each end reaches 0.425 past its stem, so 10 becomes 9.575. The bar is 3 thick and grows from
    // the tips toward the heads, downward for stems up. The corners run along the tip edge and
    // back along the other, and the comparison depends on that order.
    const QPolygonF main = beamBarPolygon(true, 1, 10, 20, 30, 25);
    EXPECT_EQ(main, QPolygonF({QPointF(9.575, 20), QPointF(30.425, 25), QPointF(30.425, 28), QPointF(9.575, 23)}));
    // The second bar starts 5 further toward the heads, which is upward for stems down: 20 - 5 =
    // 15, and its far edge is 15 - 3 = 12. That leaves 2 between two bars.
    const QPolygonF second = beamBarPolygon(false, 2, 10, 20, 30, 20);
    EXPECT_EQ(second, QPolygonF({QPointF(9.575, 15), QPointF(30.425, 15), QPointF(30.425, 12), QPointF(9.575, 12)}));
}

}
}
