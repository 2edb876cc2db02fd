/*
 * Checks how a track's events reach MIDI channels: the setup a channel gets, the choice of a
 * channel for a bend, and the program, volume and balance sent while notes play. A channel is
 * chosen against busy intervals kept per channel, and the choice is recorded there at once, so a
 * later bend sees it. Lanes are finalized after each edit and before anything is emitted from
 * them. What a note start sends depends on whether it plays on the track's own channel or on
 * another.
 */
#include "playback/effect_channels.h"

#include "tests/playback/sequence_events.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace {

using tesk::midiMessage::pack;

// The lanes of one track: instrument 25, volume 100, balance 64, no changes.
tesk::mixing::TrackLanes steadyLanes()
{
    tesk::mixing::TrackLanes lanes;
    lanes.lanes[0].initial = 25;
    lanes.lanes[1].initial = 100;
    lanes.lanes[2].initial = 64;
    // Finalizing comes after the initial values are set; a test that adds a change to a lane
    // finalizes that lane again before emitting.
    for (auto& lane : lanes.lanes)
        lane.finalize();
    return lanes;
}

}

TEST(EffectChannels, ChannelSetupSendsBankProgramLevelsAndATwelveSemitoneRange)
{
    PlaybackSequence sequence;
    tesk::appendChannelSetup(sequence, 3, 25, 0, 104, 64, 10, 20);
    // Order matters in the last six messages: controllers 101 and 100 select registered parameter
    // 0, the bend range, then 6 and 38 write 12 semitones and 0 cents to it. Selecting 127/127 at
    // the end closes the parameter, so a later data entry message cannot alter the range.
    const std::uint32_t expected[] = {
        pack(0xB3, 0x00, 0x00), pack(0xC3, 0x19, 0), pack(0xB3, 0x07, 0x68), pack(0xB3, 0x0A, 0x40),
        pack(0xB3, 0x65, 0x00), pack(0xB3, 0x64, 0x00), pack(0xB3, 0x06, 0x0C), pack(0xB3, 0x26, 0x00),
        pack(0xB3, 0x65, 0x7F), pack(0xB3, 0x64, 0x7F),
    };
    ASSERT_EQ(sequence.events.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(sequence.events[i].message, expected[i]) << i;
        EXPECT_EQ(sequence.events[i].tick, 0) << i;
        EXPECT_EQ(sequence.events[i].order, 0) << i;
        EXPECT_EQ(sequence.events[i].track, -1) << i;
    }

    // A program of -1 is sent as program 0 rather than left out, so the event after the bank
    // select is still a program change.
    PlaybackSequence noProgram;
    tesk::appendChannelSetup(noProgram, 0, -1, 0, 100, 64, 0, 0);
    EXPECT_EQ(noProgram.events[1].message, pack(0xC0, 0, 0));
}

TEST(EffectChannels, ABendTakesTheFirstFreeChannelThatIsNotPercussion)
{
    struct Case {
        const char* name;
        int trackChannel;
        int effectChannel;
        std::int64_t busyStart, busyEnd; // a plain note held on the track's channel
        std::int64_t start, end;
        int chosen;
        // Bit n stands for channel n: 0xF000 offers 12 to 15, and 0x0A00 offers 9 and 11, of which
        // 11 is chosen because 9 is passed over.
        std::uint16_t spare = 0; // channels no track uses
    };
    const Case cases[] = {
        {"track channel free", 0, 1, 0, 0, 0, 960, 0},
        {"track channel busy: effect channel", 0, 1, 0, 1920, 0, 960, 1},
        {"ending where the busy note starts", 0, 1, 960, 1920, 0, 960, 0},
        {"starting where the busy note ends", 0, 1, 0, 960, 960, 1920, 0},
        {"effect channel 9 never serves", 0, 9, 0, 1920, 0, 960, -1},
        {"effect channel above 15 never serves", 0, 16, 0, 1920, 0, 960, -1},
        {"an empty interval takes nothing", 0, 1, 0, 0, 500, 500, -1},
        {"both busy: the lowest spare channel", 0, 0, 0, 1920, 0, 960, 12, 0xF000},
        {"a spare channel 9 never serves", 0, 0, 0, 1920, 0, 960, 11, 0x0A00},
        {"the track's own channel before a spare one", 0, 1, 0, 0, 0, 960, 0, 0xF000},
    };
    for (const Case& c : cases) {
        tesk::PortBusy busy;
        // Equal bounds insert nothing, so the cases with 0, 0 leave the track's channel free.
        busy[std::size_t(c.trackChannel)].insert(c.busyStart, c.busyEnd);
        EXPECT_EQ(tesk::chooseEffectChannel(busy, c.trackChannel, c.effectChannel, c.start, c.end, c.spare), c.chosen)
            << c.name;
        // A choice also reserves the interval on the chosen channel; without that record two
        // overlapping bends could be given the same one.
        if (c.chosen >= 0) {
            EXPECT_FALSE(busy[std::size_t(c.chosen)].isFree(c.start, c.end)) << c.name << ": recorded";
        }
    }
}

TEST(EffectChannels, ASpareChannelIsTakenApartFromAnotherTracksNotesThere)
{
    // Track 0 bends on spare channel 12 from 0 to 960; track 0's and track 1's own channels are busy. A file plays one
    // tick's messages track by track, so another track's bend may not begin or end on the channel where track 0's
    // does; track 0's next bend may.
    struct Case {
        const char* name;
        int owner;
        std::int64_t start, end;
        int chosen;
    };
    // Touching is a clash only between different tracks: with channels 12 and 13 spare (0x3000),
    // track 1 starting at 960 moves on to 13, while the one-tick gap at 961 lets it have 12.
    const Case cases[] = {
        {"the same track, right after its bend", 0, 960, 1920, 12},
        {"another track, right after it", 1, 960, 1920, 13},
        {"another track, a tick later", 1, 961, 1920, 12},
        {"another track, ending where the bend starts", 1, -960, 0, 13},
        {"another track, ending a tick before it", 1, -960, -1, 12},
    };
    for (const Case& c : cases) {
        tesk::PortBusy busy;
        // Spans the range of the cases, -960 to 1920, and channel 0 is also passed as the effect
        // channel, so only a spare one can be chosen.
        busy[0].insert(-3840, 3840);
        busy[12].insert(0, 960, 0);
        EXPECT_EQ(tesk::chooseEffectChannel(busy, 0, 0, c.start, c.end, 0x3000, c.owner), c.chosen) << c.name;
    }
}

TEST(EffectChannels, BusyIntervalsMergeWhatTheyOverlapOrTouch)
{
    tesk::BusyIntervals busy;
    busy.insert(0, 100);
    busy.insert(200, 300);
    busy.insert(100, 150); // touches the first
    busy.insert(250, 400); // overlaps the second
    busy.insert(500, 500); // empty
    EXPECT_EQ(busy.intervals(), (std::map<std::int64_t, std::int64_t>{{0, 150}, {200, 400}}));
    // Touches both neighbours at once, 150 ending the first and 200 starting the second, so the
    // pieces become one entry.
    busy.insert(150, 200);
    EXPECT_EQ(busy.intervals(), (std::map<std::int64_t, std::int64_t>{{0, 400}}));
}

TEST(EffectChannels, AVolumeRampPlaysOneStepPerUnit)
{
    tesk::mixing::TrackLanes lanes = steadyLanes();
    tesk::mixing::Lane& volume = lanes.lanes[1];
    // The change at 1920 is heard at 960, since the context's 960 is taken off score ticks. Its 2
    // gives a ramp of 1920 ticks; going from 100 to 90 is ten units, so a step comes every 192
    // ticks, the last at 2880.
    volume.changes[1920] = {90.0, 2, std::numeric_limits<double>::quiet_NaN(), false};
    volume.finalize();
    PlaybackSequence sequence;
    const tesk::LaneContext context{&sequence, &lanes, 2, true, 4, {960, 0}};
    tesk::emitLaneChanges(volume, 1, context, 2, 0, 100000, 100000);
    const auto steps = tesk::testing::controllerOf(sequence, 7, 2);
    ASSERT_EQ(steps.size(), 11u);
    for (std::size_t k = 0; k < steps.size(); ++k) {
        EXPECT_EQ(steps[k].tick, 960 + std::int64_t(k) * 192) << k;
        EXPECT_EQ(tesk::midiMessage::data2(steps[k].message), 100 - int(k)) << k;
        EXPECT_EQ(steps[k].order, 1);
        EXPECT_EQ(steps[k].track, 4);
    }

    PlaybackSequence windowed;
    const tesk::LaneContext narrow{&windowed, &lanes, 2, true, 4, {960, 0}};
    // The channel argument, 5, decides where the steps go, not the 2 in the context.
    tesk::emitLaneChanges(volume, 1, narrow, 5, 1000, 1400, 100000);
    EXPECT_EQ(tesk::testing::controllerOf(windowed, 7, 5).size(), 2u) << "only the steps at 1152 and 1344";
}

TEST(EffectChannels, MixAtANoteStartResendsWhatAnotherChannelLacks)
{
    tesk::mixing::TrackLanes lanes = steadyLanes();
    PlaybackSequence onTrack;
    tesk::appendMixAtNoteStart({&onTrack, &lanes, 0, true, 0, {960, 0}}, 480, 0);
    EXPECT_TRUE(onTrack.events.empty()) << "the track's own channel already has the unchanging lanes";

    PlaybackSequence onEffect;
    // The note plays on channel 1 while the context names 0 as the track's own, so even the
    // unchanging lanes have to be sent.
    tesk::appendMixAtNoteStart({&onEffect, &lanes, 0, true, 0, {960, 0}}, 480, 1);
    ASSERT_EQ(onEffect.events.size(), 3u);
    EXPECT_EQ(onEffect.events[0].message, pack(0xC1, 25, 0));
    EXPECT_EQ(onEffect.events[0].order, 2);
    EXPECT_EQ(onEffect.events[1].message, pack(0xB1, 7, 100));
    EXPECT_EQ(onEffect.events[2].message, pack(0xB1, 10, 64));

    // Heard at 0, before the note at 480, so the volume now counts as changing and is sent even on
    // the track's own channel; the two steady lanes stay out.
    lanes.lanes[1].changes[960] = {12.5, 0, std::numeric_limits<double>::quiet_NaN(), false};
    lanes.lanes[1].finalize();
    PlaybackSequence changed;
    tesk::appendMixAtNoteStart({&changed, &lanes, 0, true, 0, {960, 0}}, 480, 0);
    ASSERT_EQ(changed.events.size(), 1u);
    EXPECT_EQ(changed.events[0].message, pack(0xB0, 7, 13)) << "rounded half away from zero";

    PlaybackSequence silent;
    // The false flag suppresses the sending even on channel 1, which got three events above.
    tesk::appendMixAtNoteStart({&silent, &lanes, 0, false, 0, {960, 0}}, 480, 1);
    EXPECT_TRUE(silent.events.empty());
}
