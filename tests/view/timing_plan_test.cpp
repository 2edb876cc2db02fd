/*
 * Checks the timing plan built from a score and its tempo lane: which bar plays when, at which
 * tempo, and how long the whole lasts. Most of it runs on small scores from TestScore, which
 * planOf builds, turns into a tempo lane through buildMixAutomation and passes to buildTimingPlan.
 * The ramp tests leave out the score and feed hand-made lanes to tempoSteps through pointsOf. Two
 * further tests read real files from the corpus folder, and one follows the stale flags that
 * refreshTiming obeys. Score ticks start at 960, played ticks at 0, and a quarter is 960 ticks.
 */
#include "view/timing_plan.h"

#include "formats/gp/read_score.h"
#include "playback/mix_automation.h"
#include "playback/sequence_assembly.h"
#include "playback/test_score.h"
#include "tests/common/corpus_folder.h"

#include <gtest/gtest.h>

#include <QDir>

using tesk::Json;
using tesk::mixing::buildTimingPlan;
using tesk::mixing::TempoPoint;
using tesk::testing::TestScore;

namespace {

PlaybackSequence planOf(const TestScore& source)
{
    const tesk::Score score = source.build();
    return buildTimingPlan(score, tesk::buildMixAutomation(score).tempo);
}

// The four fields of a plan segment the tests compare; other fields may change without affecting
// them.
struct Segment {
    std::int64_t playedStart;
    std::int64_t scoreStart;
    std::int64_t length;
    int bar;
};

std::vector<Segment> segmentsOf(const PlaybackSequence& plan)
{
    std::vector<Segment> result;
    for (const auto& s : plan.segments)
        result.push_back({s.playedStart, s.scoreStart, s.length, s.bar});
    return result;
}

// Declared in the same namespace as Segment so that comparing two vectors finds it by
// argument-dependent lookup.
bool operator==(const Segment& a, const Segment& b)
{
    return a.playedStart == b.playedStart && a.scoreStart == b.scoreStart && a.length == b.length && a.bar == b.bar;
}

std::vector<std::pair<std::int64_t, int>> temposOf(const PlaybackSequence& plan)
{
    std::vector<std::pair<std::int64_t, int>> result;
    for (const auto& t : plan.tempos)
        result.emplace_back(t.tick, t.bpm);
    return result;
}

// Gives the steps of a lane up to the end tick, as pairs that compare directly with a list of
// expected values.
std::vector<std::pair<std::int64_t, int>> pointsOf(const tesk::mixing::Lane& lane, std::int64_t end)
{
    std::vector<TempoPoint> points;
    tesk::mixing::tempoSteps(lane, end, points);
    std::vector<std::pair<std::int64_t, int>> result;
    for (const auto& p : points)
        result.emplace_back(p.tick, p.bpm);
    return result;
}

tesk::mixing::Lane tempoLane(double initial, std::map<std::int64_t, tesk::mixing::Change> changes)
{
    tesk::mixing::Lane lane;
    lane.initial = initial;
    lane.changes = std::move(changes);
    // Called once the initial value and the changes are both in place.
    lane.finalize();
    return lane;
}

// The duration counts quarters; with 0 the value applies at once, which the cut ramp below relies
// on.
tesk::mixing::Change ramp(double value, int duration)
{
    tesk::mixing::Change change;
    change.value = value;
    change.duration = duration;
    return change;
}

}

TEST(TimingPlan, RepeatedBarIsPlayedTwiceWithATempoAtEachPass)
{
    TestScore source(1, 2);
    // The count is of extra passes: 1 plays the bar twice.
    source.repeatOpen(0).repeatClose(0, 1);
    const PlaybackSequence plan = planOf(source);
    const std::vector<Segment> expected{{0, 960, 3840, 0}, {3840, 960, 3840, 0}, {7680, 4800, 3840, 1}};
    EXPECT_EQ(segmentsOf(plan), expected);
    const std::vector<std::pair<std::int64_t, int>> tempos{{0, 120}, {0, 120}, {3840, 120}, {7680, 120}};
    EXPECT_EQ(temposOf(plan), tempos);
    EXPECT_EQ(plan.length, 11520);
    // Score tick 1000 is 40 ticks into bar 0 and is played at both 40 and 3880. The second
    // argument, 5000, falls in the second pass (3840 to 7680) and selects that one.
    EXPECT_EQ(plan.playedTick(1000, 5000), 3880); // the second pass while it plays
    // 12 quarters at 120 bpm, 500 ms each.
    EXPECT_DOUBLE_EQ(plan.millisecondsAt(plan.length), 6000.0);
}

TEST(TimingPlan, TempoRampsBecomeBpmSteps)
{
    using Points = std::vector<std::pair<std::int64_t, int>>;
    const std::int64_t t = 4800;
    // Four bpm over two quarters give one step every 1920 / 4 = 480 ticks. The first point repeats
    // the old tempo at the ramp's start.
    EXPECT_EQ(pointsOf(tempoLane(120, {{t, ramp(124, 2)}}), 100000),
              (Points{{t, 120}, {t + 480, 121}, {t + 960, 122}, {t + 1440, 123}, {t + 1920, 124}}));

    // 60 bpm over 960 ticks give a step every 16 ticks, and with the starting point 61 points.
    const Points fast = pointsOf(tempoLane(60, {{t, ramp(120, 1)}}), 100000);
    ASSERT_EQ(fast.size(), 61u);
    for (std::size_t i = 1; i < fast.size(); ++i)
        EXPECT_EQ(fast[i].first - fast[i - 1].first, 16) << i;

    // Steps at 0, 16, ..., 192 make 13 points; the next would fall at 208, after the change at
    // 200, which takes over as the fourteenth.
    const Points cut = pointsOf(tempoLane(60, {{t, ramp(120, 1)}, {t + 200, ramp(90, 0)}}), 100000);
    ASSERT_EQ(cut.size(), 14u);
    EXPECT_EQ(cut[12].first, t + 192);
    EXPECT_EQ(cut[13], std::make_pair(t + 200, 90));

    EXPECT_EQ(pointsOf(tempoLane(60, {{t, ramp(120, 1)}}), t + 100).back().first, t + 96); // stops at the end tick
}

TEST(TimingPlan, TempoPointInsideASwungPairMovesIntoSwingTime)
{
    TestScore source(1, 2);
    source.tripletFeel(0, 1);
    // Two eighths, a quarter and a half fill the bar. The eighths are the swung pair, and the
    // tempo change goes on the second of them, so the beats must exist before it is set.
    source.beats(0, 0, 0, 8, 2).beats(0, 0, 0, 4, 1).beats(0, 0, 0, 2, 1);
    TestScore::setMixChange(source.song()["tracks"][0]["measures"][0]["voices"][0]["beats"][1],
                            TestScore::mixChange({{"tempo", TestScore::mixItem(100)}}));
    const PlaybackSequence plan = planOf(source);
    ASSERT_EQ(plan.feelSegments.size(), 1u);
    EXPECT_EQ(plan.feelSegments[0].tick, 0);
    EXPECT_EQ(plan.feelSegments[0].unit, 480);
    // The second eighth is written at 480 but sounds two thirds into the pair, at 640, and the
    // tempo change has to move with it. The entry at 3840 is the start of bar 2.
    const std::vector<std::pair<std::int64_t, int>> tempos{{0, 120}, {0, 120}, {640, 100}, {3840, 100}};
    EXPECT_EQ(temposOf(plan), tempos);
}

TEST(TimingPlan, SwungPairsFollowTheirBarThroughRepeats)
{
    TestScore source(1, 2);
    source.tripletFeel(1, 2).repeatOpen(1).repeatClose(1, 1);
    // Four sixteenths form two pairs of 480 ticks; the three quarters form none. Two pairs in two
    // passes give the four segments.
    source.beats(0, 1, 0, 16, 4).beats(0, 1, 0, 4, 3);
    const PlaybackSequence plan = planOf(source);
    ASSERT_EQ(plan.feelSegments.size(), 4u);
    const std::int64_t expected[] = {3840, 3840 + 480, 7680, 7680 + 480};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(plan.feelSegments[i].tick, expected[i]) << i;
        EXPECT_EQ(plan.feelSegments[i].unit, 240) << i;
    }
}

TEST(TimingPlan, GraceNoteBeforeTheFirstBeatAddsALeadIn)
{
    TestScore source(1, 2);
    // This reference points into the song, where adding further beats may move its target, so the
    // grace is set before the others are added.
    Json& first = source.beat(0, 0, 0, 4);
    first["notes"][0]["effect"]["grace"] = tesk::editing::defaults()["GraceEffect"]; // a 32nd: 120 ticks
    source.beats(0, 0, 0, 4, 3);
    const PlaybackSequence plan = planOf(source);
    ASSERT_EQ(plan.segments.size(), 2u);
    EXPECT_EQ(plan.segments[0].playedStart, 120);
    EXPECT_EQ(plan.segments[1].playedStart, 120 + 3840);
    EXPECT_EQ(plan.length, 120 + 7680);
    // The lead-in comes before anything written, so playback at tick 0 still shows the first tick
    // of the score.
    EXPECT_EQ(plan.scoreTick(0), 960);

    TestScore onBeat(1, 2);
    Json& struck = onBeat.beat(0, 0, 0, 4);
    struck["notes"][0]["effect"]["grace"] = tesk::editing::defaults()["GraceEffect"];
    // A grace note on the beat takes its time from the beat itself, so bar 0 starts at 0 with no
    // lead-in.
    struck["notes"][0]["effect"]["grace"]["isOnBeat"] = true;
    EXPECT_EQ(planOf(onBeat).segments[0].playedStart, 0);
}

TEST(TimingPlan, ScoreWithoutTracksHasOnlyTheFixedValues)
{
    TestScore source(1, 1);
    // The bar stays in the song, yet without a track it yields neither segments nor tempos.
    source.song()["tracks"] = Json::array();
    const PlaybackSequence plan = planOf(source);
    EXPECT_TRUE(plan.segments.empty());
    EXPECT_TRUE(plan.tempos.empty());
    EXPECT_TRUE(plan.events.empty());
    EXPECT_EQ(plan.length, 0);
    EXPECT_EQ(plan.clickAccentNote, 37);
    EXPECT_EQ(plan.clickVelocity, 90);
    EXPECT_EQ(plan.countInBeatTicks, 960);
    EXPECT_EQ(plan.trainerStartPercent, 50);
    EXPECT_EQ(plan.trainerTargetPercent, 100);
    EXPECT_EQ(plan.trainerStepPercent, 10);
}

TEST(TimingPlan, RepeatsTooLongToUnrollPlayEveryBarOnce)
{
    TestScore source(1, 1000);
    // 255 extra passes over 1000 bars would unroll to 256,000 segments; the plan falls back to
    // written order instead.
    source.repeatClose(999, 255);
    const PlaybackSequence plan = planOf(source);
    ASSERT_EQ(plan.segments.size(), 1000u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(plan.segments[std::size_t(i)].bar, i);
    EXPECT_EQ(plan.length, 1000 * 3840);
}

TEST(TimingPlan, RefreshRebuildsOnlyWhatIsStale)
{
    TestScore source(1, 2);
    TestScore::setMixChange(source.beat(0, 1, 0, 1), TestScore::mixChange({{"tempo", TestScore::mixItem(60)}}));
    const tesk::Score score = source.build();
    tesk::mixing::TimingViews views;
    // Newly made views count as stale, so this first call builds both the lane and the plan.
    tesk::mixing::refreshTiming(views, score);
    EXPECT_FALSE(views.automationStale);
    EXPECT_FALSE(views.timingStale);
    EXPECT_EQ(views.tempoLane.valueAt(4800), 60);
    EXPECT_EQ(views.plan.segments.size(), 2u);
    // Bar 0 takes four quarters at 120 bpm, 2000 ms; bar 1 takes four at 60 bpm, 4000 ms.
    EXPECT_DOUBLE_EQ(views.plan.millisecondsAt(views.plan.length), 2000.0 + 4000.0);

    views.tempoLane.changes.clear(); // a plan rebuilt from this copy shows whether the automation was rebuilt too
    views.timingStale = true;
    tesk::mixing::refreshTiming(views, score);
    // The plan came from the emptied lane, so stale timing alone leaves the automation as it was.
    EXPECT_EQ(views.plan.tempos.back().bpm, 120);

    // Only the automation is flagged here, yet the plan returns to 60: rebuilding the lane also
    // rebuilds the plan that depends on it.
    views.automationStale = true;
    tesk::mixing::refreshTiming(views, score);
    EXPECT_EQ(views.plan.tempos.back().bpm, 60);
    EXPECT_FALSE(views.timingStale);
}

TEST(TimingPlan, AnOverfullBarCountsUntilItsLastSoundingNoteNotItsRests)
{
    // Bar 1 of two 4/4 bars at 120 bpm as written below, bar 2 a whole note: the total time counts bar 1 as long
    // as its signature or its last sounding note, whichever is later, as playback plays it.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> beats; // note value, status (1 played, 2 rest)
        // Played tick at which bar 2 starts. In the last case the rest counts because a note
        // sounds after it: 3840 + 1920 + 480 = 6240.
        std::int64_t secondBar;
    };
    const Case cases[] = {
        {"a whole note and a half rest", {{1, 1}, {2, 2}}, 3840},
        {"a whole note and a quarter note", {{1, 1}, {4, 1}}, 4800},
        {"a whole note, a half rest and an eighth note", {{1, 1}, {2, 2}, {8, 1}}, 6240},
    };
    for (const Case& c : cases) {
        TestScore source(1, 2);
        for (const auto& [value, status] : c.beats)
            source.beat(0, 0, 0, value, status);
        source.beats(0, 1, 0, 1, 1);
        const PlaybackSequence plan = planOf(source);
        // Bar 1's segment keeps its written length of 3840 even when it lasts longer, so the
        // overrun shows only in the later start of bar 2.
        const std::vector<Segment> expected{{0, 960, 3840, 0}, {c.secondBar, 4800, 3840, 1}};
        EXPECT_EQ(segmentsOf(plan), expected) << c.name;
        EXPECT_EQ(plan.length, c.secondBar + 3840) << c.name;
    }
}

TEST(TimingPlan, TheOverfullBarOfNotesLastsUntilItsLastNote)
{
    // gp5/notes.gp5: one 4/4 bar at 120 bpm holding, for each note value from the whole to the 64th, four notes and
    // a rest of that value. Its last note ends a 64th before the bar's written beats do: 5 x 4 x (1 + 1/2 + ...
    // + 1/64) - 1/16 = 39.625 quarters, 19.8125 seconds.
    const tesk::Score score(tesk::gp::readFile(QDir(corpusFolder()).filePath(QStringLiteral("gp5/notes.gp5"))));
    const PlaybackSequence plan = buildTimingPlan(score, tesk::buildMixAutomation(score).tempo);
    // 39.625 quarters x 960 ticks.
    EXPECT_EQ(plan.length, 38040);
    EXPECT_DOUBLE_EQ(plan.millisecondsAt(plan.length), 19812.5);
}

TEST(TimingPlan, CanonsTotalTimeIsItsWrittenBarsAsPlaybackPlaysThem)
{
    // gp5/canon.gp5: 224 bars whose tempo marks (90, 200, 91, 97, ..., 90) add up to 324.072 seconds, the MIDI
    // export test works them out bar by bar. Notes of bars 160, 219, 220 and 222 ring past the fourth beat, struck
    // before it: they add no time, in the status bar as in playback.
    const tesk::Score score(tesk::gp::readFile(QDir(corpusFolder()).filePath(QStringLiteral("gp5/canon.gp5"))));
    const PlaybackSequence plan = buildTimingPlan(score, tesk::buildMixAutomation(score).tempo);
    // The sequence built for playback must last as long as the timing plan, to within a
    // millisecond.
    const PlaybackSequence played = tesk::buildPlaybackSequence(score, 0);
    EXPECT_NEAR(plan.millisecondsAt(plan.length), 324072, 5);
    EXPECT_NEAR(played.millisecondsAt(played.length), plan.millisecondsAt(plan.length), 1);
}
