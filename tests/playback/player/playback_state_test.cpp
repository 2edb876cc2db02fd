/*
 * Drives PlaybackState with single messages, sequence events, seeks and loop passes, and compares
 * the exact MIDI messages it sends. The state tracks which track holds which note and the
 * controller values last sent, and uses both to decide what to pass on, replace or drop. chase
 * works out from a sequence what is in force at a tick, and start, jump and sendControllers bring
 * the receiver to that point. Messages leave through a callback supplied by the fixture, which
 * also scripts failures and missing outputs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "playback/player/playback_state.h"
#include "tests/common/midi_receiver.h"
#include "tests/playback/player/sequence_builder.h"

namespace {

using namespace tesk::midi;
using tesk::testing::packed;
using tesk::testing::SequenceBuilder;

// A run's state over outputs that keep what they are sent; slots listed as missing have no output.
struct StateFixture : ::testing::Test {
    // Declared ahead of state, like the other lists, so they exist before the callbacks that use
    // them and outlive the state that holds those callbacks.
    std::vector<std::uint32_t> sent;
    std::vector<std::int32_t> failures;
    std::set<int> missing;
    std::int32_t nextStatus = 0;
    PlaybackState state{[this](int slot, std::uint32_t message) -> std::optional<std::int32_t> {
                            // An absent output returns no status at all, which differs from a
                            // failing send. It is tested first, so such a message does not use up
                            // a scripted nextStatus.
                            if (missing.count(slot) > 0)
                                return std::nullopt;
                            // The scripted status is returned once and reset to 0, and the message
                            // that failed is not added to sent.
                            if (nextStatus != 0)
                                return std::exchange(nextStatus, 0);
                            sent.push_back(message);
                            return 0;
                        },
                        [this](std::int32_t status) { failures.push_back(status); }};
};

TEST_F(StateFixture, AKeyTwoTracksShareIsStruckAgainByTheLaterNoteAndReleasedByTheLastEnd)
{
    const std::uint32_t on = packed(0x92, 60, 100);
    const std::uint32_t off = packed(0x82, 60, 0);
    state.emitMessage(on, 0);
    state.emitMessage(on, 1);
    // The key is released before the second strike, as a receiver may not sound a fresh attack on
    // a key that is already down.
    EXPECT_EQ(sent, (std::vector<std::uint32_t>{on, off, on})) << "the second track's note is heard as an attack";
    state.emitMessage(off, 0);
    EXPECT_EQ(sent.size(), 3U) << "the first track's end does not cut the second note short";
    state.emitMessage(off, 1);
    EXPECT_EQ(sent, (std::vector<std::uint32_t>{on, off, on, off}));
    // A note-off for a note that does not sound is dropped.
    state.emitMessage(off, 1);
    // A note-on with velocity 0 counts as a note-off. Key 61 is not sounding, so this is dropped
    // as well.
    state.emitMessage(packed(0x92, 61, 0), 3);
    EXPECT_EQ(sent.size(), 4U);
}

TEST_F(StateFixture, TwoTracksStrikingOneKeyTogetherSoundOneAttack)
{
    const std::uint32_t on = packed(0x92, 60, 100);
    const std::uint32_t off = packed(0x82, 60, 0);
    // Both notes start at tick 960, so the second adds track 1 as a holder without sending
    // anything. The strike at 1920 has a different tick and is therefore sent as off and on.
    state.play({960, on, 3, 0}, 0, false, 0);
    state.play({960, on, 3, 1}, 0, false, 0);
    EXPECT_EQ(sent, std::vector<std::uint32_t>{on});
    state.play({1920, on, 3, 1}, 0, false, 0);
    EXPECT_EQ(sent, (std::vector<std::uint32_t>{on, off, on})) << "a later strike is heard again";
    state.play({2880, off, 2, 0}, 0, false, 0);
    state.play({2880, off, 2, 1}, 0, false, 0);
    // Two ends produce a single note-off, because the key is let go only when its last holder
    // ends.
    EXPECT_EQ(sent, (std::vector<std::uint32_t>{on, off, on, off}));
}

TEST_F(StateFixture, AMutedTrackStaysSilentAndTracksBeyondTheFlagsAreAudible)
{
    // The flags cover tracks 0 and 1. A track number past the list or below zero has no flag and
    // counts as audible.
    state.setAudibility({true, false});
    const struct {
        const char* name;
        int track;
        bool heard;
    } cases[] = {{"audible track", 0, true}, {"muted track", 1, false}, {"track beyond the flags", 5, true},
                 {"no track", -1, true}, {"metronome", -2, true}};
    int key = 40;
    for (const auto& c : cases) {
        sent.clear();
        // Each case takes a fresh key: striking a key that still sounds would send an off and an
        // on, and the count would be 2.
        state.emitMessage(packed(0x90, key++, 100), c.track);
        EXPECT_EQ(sent.size(), c.heard ? 1U : 0U) << c.name;
    }
}

TEST_F(StateFixture, ALiveOverrideReplacesTheSequencesControllerOfItsChannelOnly)
{
    // The override goes out at once, which accounts for the first of the two volume messages
    // expected. The second is the sequence's own volume of 50, sent with the value 100 in its
    // place.
    state.setControllers({{-1, packed(0xB2, 7, 100)}});
    state.emitMessage(packed(0xB2, 7, 50), 0);
    state.emitMessage(packed(0xB3, 7, 50), 0);
    state.emitMessage(packed(0xB2, 10, 20), 0);
    EXPECT_EQ(sent, (std::vector<std::uint32_t>{packed(0xB2, 7, 100), packed(0xB2, 7, 100), packed(0xB3, 7, 50),
                                                packed(0xB2, 10, 20)}));
    // The same value again is not sent twice.
    sent.clear();
    state.setControllers({{-1, packed(0xB2, 7, 100)}});
    EXPECT_TRUE(sent.empty());
}

// Track 0 plays on channel 0 with effect channel 1; track 1 on channel 3 keeps channel 2 for its effects, and track
// 0 has borrowed channel 2 for a glide, setting its own volume 90 there after track 1's 50.
TEST_F(StateFixture, ATracksLiveVolumeFollowsItsEventsOnTheChannelItBorrowedAndNoOtherTracks)
{
    state.emitMessage(packed(0xB3, 7, 50), 1);
    state.emitMessage(packed(0xB2, 7, 50), 1);
    state.emitMessage(packed(0xB0, 7, 90), 0);
    state.emitMessage(packed(0xB2, 7, 90), 0);
    sent.clear();

    // Channel 2 is named for track 1, but its volume was last set by track 0, so track 1's value
    // is only stored for now and just the channel 3 message is sent.
    state.setControllers({{1, packed(0xB3, 7, 20)}, {1, packed(0xB2, 7, 20)}});
    EXPECT_EQ(sent, std::vector<std::uint32_t>{packed(0xB3, 7, 20)}) << "the glide on channel 2 keeps track 0's volume";
    sent.clear();
    state.emitMessage(packed(0xB2, 7, 90), 0);
    EXPECT_EQ(sent, std::vector<std::uint32_t>{packed(0xB2, 7, 90)}) << "track 0's own events keep their value";

    sent.clear();
    // Only channels 0 and 1 are named, yet channel 2 gets 40 too, as track 0 set its volume last.
    // The live value thus belongs to the track and controller, not just to the listed channels.
    state.setControllers({{0, packed(0xB0, 7, 40)}, {0, packed(0xB1, 7, 40)}});
    // Sorted because the test does not depend on the order in which the three channels are
    // updated.
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<std::uint32_t>{packed(0xB0, 7, 40), packed(0xB1, 7, 40), packed(0xB2, 7, 40)}))
        << "track 0's own channels, nothing set on channel 1 yet, and the channel it borrowed";
    sent.clear();
    // The sender decides the value on the shared channel: track 0's 90 becomes 40 and track 1's 50
    // becomes 20.
    state.emitMessage(packed(0xB2, 7, 90), 0);
    state.emitMessage(packed(0xB2, 10, 30), 0);
    state.emitMessage(packed(0xB2, 7, 50), 1);
    EXPECT_EQ(sent, (std::vector<std::uint32_t>{packed(0xB2, 7, 40), packed(0xB2, 10, 30), packed(0xB2, 7, 20)}))
        << "each track's events on channel 2 take its own live volume; pan has none";
}

TEST(Chase, TheStateBeforeATickHoldsWhatIsInForceAndTheNotesHeldAcrossIt)
{
    const PlaybackSequence sequence = SequenceBuilder()
                                          .event(0, packed(0xC0, 25, 0), 2)
                                          .note(0, 500, 500, 60)
                                          .controller(1000, 0, 7, 90)
                                          .note(1, 200, 2000, 64)
                                          .note(2, 1000, 100, 67)
                                          .click(100)
                                          .build();
    // Events at tick 1000 itself are left for normal playback, so the controller and the note on
    // key 67 are absent. Key 60 runs from 500 to 1000 and counts as ended; key 64 runs from 200 to
    // 2200 and is held.
    const ChaseResult at1000 = chase(sequence, 1000, false);
    // A controller's key keeps the status byte and the controller number without its value, so a
    // later value replaces an earlier one. A program change leaves its number out of the key for
    // the same reason.
    EXPECT_EQ(at1000.controllers, (ControllerState{{0x0000C0, packed(0xC0, 25, 0)}}));
    // Held notes are keyed by track and by the message without its velocity; the value keeps the
    // velocity needed to strike the note again.
    EXPECT_EQ(at1000.held, (HeldNotes{{{1, packed(0x90, 64, 0)}, packed(0x90, 64, 100)}}));
    const ChaseResult clicking = chase(sequence, 150, true);
    // The click struck at 100 is still down at 150 and is listed under track -2, but only because
    // clicks were asked for.
    EXPECT_EQ(clicking.held.count({-2, packed(0x99, 37, 0)}), 1U);
}

TEST_F(StateFixture, ControllersGoOutResetFirstAndBankBeforeProgram)
{
    const PlaybackSequence sequence = SequenceBuilder()
                                          .controller(0, 3, 121, 0)
                                          .event(0, packed(0xC0, 40, 0), 2)
                                          .controller(0, 0, 0, 1)
                                          .controller(0, 1, 7, 100)
                                          .length(10)
                                          .build();
    // The sequence has the program before the bank, but a bank select acts only on the next
    // program change, so the two are sent the other way round. The reset goes first even from
    // another channel, since it would wipe settings sent ahead of it.
    state.sendControllers(chase(sequence, 10, false).controllers);
    EXPECT_EQ(sent, (std::vector<std::uint32_t>{packed(0xB3, 121, 0), packed(0xB0, 0, 1), packed(0xC0, 40, 0),
                                                packed(0xB1, 7, 100)}));
}

// The sequence sets a pitch-bend range by selecting its parameter, sending the value and selecting none again, as
// the event builder does; a run started after that must leave the receiver with the range, not with its default.
TEST_F(StateFixture, ARunStartedAfterABendRangeWasSetGivesTheChannelThatRange)
{
    // The last values of controllers 101 and 100 are 127, which selects no parameter. Sending just
    // the final value of each controller would leave the 12 in controller 6 without a parameter to
    // apply to, so the start has to select the bend range again.
    SequenceBuilder builder;
    for (const int channel : {0, 1})
        builder.controller(0, channel, 121, 0)
            .event(0, packed(0xC0 | channel, 29 + channel, 0), 2)
            .controller(0, channel, 7, 90 + channel)
            .controller(0, channel, 10, 30 + channel)
            .controller(0, channel, 101, 0)
            .controller(0, channel, 100, 0)
            .controller(0, channel, 6, 12)
            .controller(0, channel, 38, 0)
            .controller(0, channel, 101, 127)
            .controller(0, channel, 100, 127);
    const PlaybackSequence sequence = builder.note(0, 0, 4000, 60).build();
    state.start(chase(sequence, 2000, false), false, 0);
    tesk::testing::MidiReceiver receiver;
    receiver.receive(sent);
    // The fields are program, volume, pan and bend range. Both channels are checked with different
    // values, so settings that leak from one to the other would show up.
    EXPECT_EQ(receiver.sound(0), (tesk::testing::ChannelSound{29, 90, 30, 12}));
    EXPECT_EQ(receiver.sound(1), (tesk::testing::ChannelSound{30, 91, 31, 12}));
    // No parameter is left selected, so a stray data entry changes nothing.
    receiver.receive(packed(0xB0, 6, 2));
    EXPECT_EQ(receiver.sound(0).bendRange, 12);
}

TEST_F(StateFixture, ASeekEndsNotesCentresBendsReselectsTheBendRangeSendsControllersThenStrikesHeldNotes)
{
    state.emitMessage(packed(0x90, 60, 100), 0);
    state.emitMessage(packed(0xE1, 0, 80), -1);
    sent.clear();
    ChaseResult target;
    target.controllers = {{0x0000C0, packed(0xC0, 30, 0)}, {0x0006B0, packed(0xB0, 6, 12)},
                          {0x0079B0, packed(0xB0, 121, 0)}};
    // Listed with 64 first; the notes go out by key, 60 before 64.
    target.held = {{{0, packed(0x90, 64, 0)}, packed(0x90, 64, 90)}, {{0, packed(0x90, 60, 0)}, packed(0x90, 60, 100)}};
    // With true, key 60 is ended and struck again although the target also holds it, since after a
    // seek it is a different point in the music. Only channel 1 was bent, so only it is centred:
    // 64 * 128 = 8192.
    state.jump(std::move(target), true);
    EXPECT_EQ(sent, (std::vector<std::uint32_t>{packed(0x80, 60, 0), packed(0xE1, 0, 64), packed(0xB0, 121, 0),
                                                packed(0xC0, 30, 0), packed(0xB0, 101, 0), packed(0xB0, 100, 0),
                                                packed(0xB0, 6, 12), packed(0xB0, 101, 127), packed(0xB0, 100, 127),
                                                packed(0x90, 60, 100), packed(0x90, 64, 90)}));
}

TEST_F(StateFixture, AReplacementKeepsNotesTheNewSequenceStillHolds)
{
    state.emitMessage(packed(0x90, 60, 100), 0);
    state.emitMessage(packed(0x90, 62, 100), 0);
    sent.clear();
    ChaseResult target;
    target.held = {{{0, packed(0x90, 60, 0)}, packed(0x90, 60, 100)}};
    // With false, a note held on both sides is left alone. Key 60 sends nothing and key 62, which
    // the target lacks, is released.
    state.jump(std::move(target), false);
    EXPECT_EQ(sent, std::vector<std::uint32_t>{packed(0x80, 62, 0)});
}

TEST_F(StateFixture, MutingEndsAHeldNoteAtOnceAndUnmutingStrikesItAgain)
{
    PlaybackEvent on{0, packed(0x90, 60, 100), 3, 1};
    state.play(on, 0, false, 0);
    // The note's end has not been played yet, so the state still counts it as held while muted.
    // That lets the next call strike it again with its original velocity of 100.
    state.setAudibility({true, false});
    state.setAudibility({true, true});
    EXPECT_EQ(sent, (std::vector<std::uint32_t>{packed(0x90, 60, 100), packed(0x80, 60, 0), packed(0x90, 60, 100)}));
}

TEST_F(StateFixture, ALaterPassReStrikesItsNoteAndTheEarlierPassCannotCutIt)
{
    const PlaybackEvent on{0, packed(0x90, 60, 100), 3, 0};
    const PlaybackEvent off{900, packed(0x80, 60, 0), 2, 0};
    state.play(on, 0, true, 0);
    state.play(on, 1, true, 0);
    // The pass number in the second argument tells the two strikes apart. This end belongs to pass
    // 0, whose note was already replaced by pass 1, so it is ignored; the end from pass 1 then
    // releases the key.
    state.play(off, 0, true, 0);
    EXPECT_EQ(sent, (std::vector<std::uint32_t>{packed(0x90, 60, 100), packed(0x80, 60, 0), packed(0x90, 60, 100)}));
    state.play(off, 1, true, 0);
    EXPECT_EQ(sent.back(), packed(0x80, 60, 0));
    EXPECT_TRUE(state.soundingNotes().empty());
}

TEST_F(StateFixture, TheLoopStartsControllersAreRestoredWhenTheyDifferAndNotResent)
{
    state.setLoopStartState({{0x0007B0, packed(0xB0, 7, 100)}, {0x0079B0, packed(0xB0, 121, 0)}});
    state.emitMessage(packed(0xB0, 7, 100), -1);
    sent.clear();
    // Volume already stands at the saved 100, so nothing is sent. The saved controller reset (121)
    // is held back too, as it would disturb controllers that are already right.
    state.restoreLoopStart();
    EXPECT_TRUE(sent.empty());
    state.emitMessage(packed(0xB0, 7, 60), -1);
    state.restoreLoopStart();
    EXPECT_EQ(sent.back(), packed(0xB0, 7, 100));
    // In a later pass the loop start's own controllers are not sent again when nothing changed.
    sent.clear();
    // Pass 1 of a loop: the volume matches what was last sent and the reset is skipped, so the
    // loop start adds no traffic on each round.
    state.play({0, packed(0xB0, 7, 100), 1, -1}, 1, true, 0);
    state.play({0, packed(0xB0, 121, 0), 0, -1}, 1, true, 0);
    EXPECT_TRUE(sent.empty());
}

TEST_F(StateFixture, ClicksPlayOnlyWithTheMetronomeAndEndWhenItGoesOff)
{
    const PlaybackEvent click{0, packed(0x99, 37, 90), 3, -2};
    // The metronome is off until switched on, and play drops clicks then.
    state.play(click, 0, false, 0);
    EXPECT_TRUE(sent.empty());
    state.setMetronome(true);
    state.play(click, 0, false, 0);
    // The click's own end is not awaited: switching off sends its note-off straight away, so it
    // does not keep sounding.
    state.setMetronome(false);
    EXPECT_EQ(sent, (std::vector<std::uint32_t>{packed(0x99, 37, 90), packed(0x89, 37, 0)}));
}

TEST_F(StateFixture, AFailedSendIsReportedAndASlotWithoutOutputIsNoFailure)
{
    missing = {1};
    state.emitMessage(packed(0x90, 60, 100, 1), 0);
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(state.failed());
    // The note is still recorded as held even though slot 1 has no output to receive it.
    EXPECT_EQ(state.soundingNotes().size(), 1U);
    // Applies to the next send only. The status reaches the failure callback once and failed()
    // stays set afterwards.
    nextStatus = -10838;
    state.emitMessage(packed(0x90, 62, 100), 0);
    EXPECT_TRUE(state.failed());
    EXPECT_EQ(failures, std::vector<std::int32_t>{-10838});
}

TEST_F(StateFixture, TheEndOfARunReleasesEverySoundingNote)
{
    state.emitMessage(packed(0x90, 60, 100), 0);
    state.emitMessage(packed(0x91, 64, 100, 2), 3);
    sent.clear();
    // Each note-off must carry the channel and port slot of its note; the second one goes to
    // channel 1 on slot 2.
    state.endAllNotes();
    EXPECT_EQ(sent, (std::vector<std::uint32_t>{packed(0x80, 60, 0), packed(0x81, 64, 0, 2)}));
}

}
