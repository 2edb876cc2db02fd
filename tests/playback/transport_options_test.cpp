// The metronome's clicks, the loop and speed trainer, and the main player's sequence built from them.
#include "playback/main_playback.h"
#include "playback/sequence_assembly.h"

#include "tests/playback/sequence_events.h"
#include "tests/playback/test_score.h"

#include <gtest/gtest.h>

namespace {

using tesk::testing::TestScore;

// A metronome click read back from the sequence; off stays -1 if no matching end was found.
struct Click {
    std::int64_t on;
    std::int64_t off;
    int note;

    bool operator==(const Click&) const = default;
};

// Collects the events on track -2, which carries the clicks, and matches the first start with the
// first end, the second with the second, and so on. This relies on each click ending before the
// next begins.
std::vector<Click> clicks(const PlaybackSequence& sequence)
{
    std::vector<Click> found;
    std::vector<std::int64_t> offs;
    for (const PlaybackEvent& event : sequence.events) {
        if (event.track != -2)
            continue;
        // 0x99 is a note-on on MIDI channel 10, the percussion channel; whatever else sits on this
        // track is taken as the end of a click.
        if (tesk::midiMessage::status(event.message) == 0x99)
            found.push_back({event.tick, -1, tesk::midiMessage::data1(event.message)});
        else
            offs.push_back(event.tick);
    }
    for (std::size_t i = 0; i < found.size() && i < offs.size(); ++i)
        found[i].off = offs[i];
    return found;
}

std::vector<int> bpms(const std::vector<PlaybackTempo>& tempos)
{
    std::vector<int> values;
    for (const PlaybackTempo& tempo : tempos)
        values.push_back(tempo.bpm);
    return values;
}

}

TEST(Metronome, ClicksEveryBeatOfTheBarsTimeSignature)
{
    struct Case {
        const char* name;
        int numerator, denominator;
        int count;
        std::int64_t spacing, length;
    };
    // Spacing follows the bar's length: 12/8 lasts 12 * 480 = 5760 ticks, so four clicks are 1440
    // apart, while 6/8 keeps one click per eighth. In 7/16 the clicks are only 240 apart and are
    // expected to be shorter, 60 ticks instead of 96.
    const Case cases[] = {
        {"12/8 in four", 12, 8, 4, 1440, 96},
        {"6/8 in six", 6, 8, 6, 480, 96},
        {"7/16", 7, 16, 7, 240, 60},
        {"4/4", 4, 4, 4, 960, 96},
    };
    for (const Case& c : cases) {
        TestScore score(1, 2);
        score.timeSignature(0, c.numerator, c.denominator).timeSignature(1, c.numerator, c.denominator);
        score.beats(0, 1, 0, 1, 1);
        const tesk::Score built = score.build();
        PlaybackSequence sequence = tesk::buildPlaybackSequence(built, 0);
        // Set before the clicks are added, so that the first beat can be told from the others,
        // which are expected on note 37.
        sequence.clickAccentNote = 76;
        sequence.addMetronome(built, 1);
        const auto found = clicks(sequence);
        ASSERT_EQ(int(found.size()), 2 * c.count) << c.name;
        // Positions are checked for the first bar only; the second is covered by the total of
        // twice the count.
        for (int k = 0; k < c.count; ++k) {
            EXPECT_EQ(found[std::size_t(k)].on, k * c.spacing) << c.name << " beat " << k;
            EXPECT_EQ(found[std::size_t(k)].off - found[std::size_t(k)].on, c.length) << c.name;
            EXPECT_EQ(found[std::size_t(k)].note, k == 0 ? 76 : 37) << c.name;
        }
    }
}

TEST(Metronome, ClicksStopAtTheSequenceEndAndFollowTheUnrolledBars)
{
    TestScore score(1, 2);
    score.beats(0, 0, 0, 1, 1).beats(0, 1, 0, 1, 1).repeatClose(0, 1);
    const tesk::Score built = score.build();
    PlaybackSequence sequence = tesk::buildPlaybackSequence(built, 0);
    // This is 10610, 50 ticks after the last click starts at 10560. A full click of 96 ticks would
    // end at 10656, so it has to be cut to the sequence's end.
    sequence.length = 2 * 3840 + 3 * 960 + 50; // as if the last bar were cut short
    sequence.addMetronome(built, 9);
    const auto found = clicks(sequence);
    ASSERT_EQ(found.size(), 12u) << "three played bars of four beats";
    EXPECT_EQ(found.back().on, 2 * 3840 + 3 * 960);
    EXPECT_EQ(found.back().off, sequence.length) << "no click rings past the end";
    for (const PlaybackEvent& event : sequence.events) {
        if (event.track == -2) {
            // The slot in a message counts from 0, so port 4 reads back as 3.
            EXPECT_EQ(tesk::midiMessage::portSlot(event.message), 3) << "port 9 is clamped to port 4";
        }
    }
}

TEST(PlaybackLoop, TheTrainerMovesTowardsItsTargetAndNeverPastIt)
{
    struct Case {
        const char* name;
        int start, target, step, passes;
        int bpm;
    };
    // The percentage is the start moved by one step per completed pass and stopped at the target:
    // 50 + 3 * 10 = 80 percent of 120 gives 96. The step is positive in both directions, so 120
    // down to 80 after two passes stands at 100 percent.
    const Case cases[] = {
        {"first pass", 50, 100, 10, 0, 60},
        {"after three passes", 50, 100, 10, 3, 96},
        {"held at the target", 50, 100, 10, 7, 120},
        {"slowing down", 120, 80, 10, 2, 120},
        {"slowing down to the target", 120, 80, 10, 9, 96},
    };
    for (const Case& c : cases) {
        PlaybackSequence sequence;
        sequence.length = 7680;
        // Only the playing tempos are filled in here; applyLoop has to leave the unscaled 120 in
        // baseTempos by itself.
        sequence.tempos = {{0, 120}};
        sequence.applyLoop({true, true, c.start, c.target, c.step, c.passes, 0, 7680});
        EXPECT_TRUE(sequence.loopEnabled) << c.name;
        EXPECT_EQ(sequence.tempos[0].bpm, c.bpm) << c.name;
        EXPECT_EQ(sequence.baseTempos[0].bpm, 120) << c.name << ": the unscaled tempos are kept";
    }
}

TEST(PlaybackLoop, TheRangeIsClampedAndAnEmptyOneTurnsTheLoopOff)
{
    PlaybackSequence sequence;
    sequence.length = 7680;
    sequence.tempos = {{0, 3}};
    // The second flag is off, which makes this a simple loop: the 50 percent start must be
    // ignored, or the tempo of 3 would change. The range -50 to 99999 is cut to 0 to 7680.
    sequence.applyLoop({true, false, 50, 100, 10, 0, -50, 99999});
    EXPECT_TRUE(sequence.loopEnabled);
    EXPECT_EQ(sequence.loopStart, 0);
    EXPECT_EQ(sequence.loopEnd, 7680);
    EXPECT_EQ(sequence.tempos[0].bpm, 3) << "a simple loop keeps the tempo";

    // Applied to the same sequence, so the loop switched on above must be switched off again. The
    // end lies before the start and is raised to it, leaving an empty range at 5000.
    sequence.applyLoop({true, false, 50, 100, 10, 0, 5000, 4000});
    EXPECT_FALSE(sequence.loopEnabled);
    EXPECT_EQ(sequence.loopStart, 5000);
    EXPECT_EQ(sequence.loopEnd, 5000);
}

TEST(MainPlayback, TheCoefficientScalesTempoButNeverBelowOneBeatPerMinute)
{
    // The second value is a percentage: 3 at 25 percent is 0.75 and comes out as 1.
    EXPECT_EQ(tesk::scaledBpm(120, 25), 30);
    EXPECT_EQ(tesk::scaledBpm(3, 25), 1);
    EXPECT_EQ(tesk::scaledBpm(6, 25), 2) << "1.5 rounds up to 2";

    TestScore score(1, 1);
    score.beats(0, 0, 0, 1, 1);
    tesk::MainPlaybackOptions options;
    options.applyCoefficient = true;
    options.coefficientPercent = 25;
    EXPECT_EQ(bpms(tesk::prepareMainPlayback(score.build(), options).tempos), (std::vector<int>{30}));
}

TEST(MainPlayback, ClicksGoToTheFirstPortWithADevice)
{
    // The list holds one device per port, with -1 for none, and the result counts ports from 1.
    // Device 0 is a real device, and with no device at all the answer falls back to port 1.
    EXPECT_EQ(tesk::metronomePort({-1, -1, -1, -1}), 1);
    EXPECT_EQ(tesk::metronomePort({-1, -1, 2, 0}), 3);
    EXPECT_EQ(tesk::metronomePort({0, 1, -1, -1}), 1);

    TestScore score(1, 1);
    score.beats(0, 0, 0, 1, 1);
    tesk::MainPlaybackOptions options;
    // Only the second port has a device, so the clicks must carry slot 1.
    options.portDevices = {-1, 4, -1, -1};
    // The first note is for the accented beat and the second for the others; the velocities below
    // follow the same order, which is why clickVelocity ends up as 50.
    options.metronomeNotes = {33, 42};
    options.metronomeVelocities = {100, 50};
    const PlaybackSequence sequence = tesk::prepareMainPlayback(score.build(), options);
    const auto found = clicks(sequence);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].note, 33);
    EXPECT_EQ(found[1].note, 42);
    for (const PlaybackEvent& event : sequence.events) {
        if (event.track == -2) {
            EXPECT_EQ(tesk::midiMessage::portSlot(event.message), 1);
        }
    }
    EXPECT_EQ(sequence.clickVelocity, 50);
}

TEST(MainPlayback, ALoopRangeIsFoundInTheUnrolledPass)
{
    TestScore score(1, 3);
    for (int bar = 0; bar < 3; ++bar)
        score.beats(0, bar, 0, 1, 1);
    score.repeatClose(1, 1); // played bars 1, 2, 1, 2, 3
    tesk::MainPlaybackOptions options;
    options.loop.enabled = true;
    options.loop.wholeSong = false;
    // The range is given in score ticks, which start at 960, while the loop is expected in played
    // ticks, which start at 0. Bar 2 is played at 3840 and again at 11520, and the first of these
    // is the one looped.
    options.loop.startTick = 960 + 3840; // bar 2
    options.loop.endTick = 960 + 2 * 3840;
    const PlaybackSequence looped = tesk::prepareMainPlayback(score.build(), options);
    EXPECT_TRUE(looped.loopEnabled);
    EXPECT_EQ(looped.loopStart, 3840);
    EXPECT_EQ(looped.loopEnd, 7680);

    // The start and end ticks are still set from before, so this also shows that wholeSong
    // overrides them: the loop spans all five played bars, not the three written ones.
    options.loop.wholeSong = true;
    const PlaybackSequence whole = tesk::prepareMainPlayback(score.build(), options);
    EXPECT_EQ(whole.loopStart, 0);
    EXPECT_EQ(whole.loopEnd, 5 * 3840);
}
