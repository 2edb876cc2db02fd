/*
 * Tests the sequence for listening to a scale: one note after another in eighths on the track's
 * channel, after a program change where the track has an instrument. The expected events are
 * written out as tuples, which a helper fills from the packed messages through the midiMessage
 * functions. The first test fixes the timing and the order of events, the second how channel and
 * program follow from the track.
 */
#include "playback/preview/scale_audition.h"

#include "playback/midi_message.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace tesk;

namespace {

// Takes the channel as JSON, so a case can choose which of its entries exist.
Json auditionTrack(Json channel, bool percussion = false)
{
    return Json{{"channel", std::move(channel)}, {"isPercussionTrack", percussion}};
}

// (tick, status, data1, data2) of each event in order.
std::vector<std::tuple<long long, int, int, int>> auditionEvents(const PlaybackSequence& sequence)
{
    std::vector<std::tuple<long long, int, int, int>> events;
    for (const PlaybackEvent& event : sequence.events)
        events.emplace_back(event.tick, midiMessage::status(event.message), midiMessage::data1(event.message),
                            midiMessage::data2(event.message));
    return events;
}

}

TEST(ScaleAudition, EighthsAtOneHundredTwentyOnTheTracksChannel)
{
    const PlaybackSequence sequence =
        preview::scaleAuditionSequence(auditionTrack({{"channel", 2}, {"instrument", 25}}), {60, 62, 64});
    ASSERT_EQ(sequence.tempos.size(), 1u);
    EXPECT_EQ(sequence.tempos[0].bpm, 120);
    EXPECT_EQ(sequence.length, 1440);
    // An eighth is 480 ticks, 250 ms at 120 bpm, and three make the length of 1440. Each note
    // lasts until the next begins; at the shared tick the note-off comes first, so that a repeated
    // key would not be silenced by the end of the one before.
    const std::vector<std::tuple<long long, int, int, int>> expected = {
        {0, 0xC2, 25, 0},     {0, 0x92, 60, 95},    {480, 0x82, 60, 0}, {480, 0x92, 62, 95},
        {960, 0x82, 62, 0},   {960, 0x92, 64, 95},  {1440, 0x82, 64, 0}};
    EXPECT_EQ(auditionEvents(sequence), expected);
    for (const PlaybackEvent& event : sequence.events)
        EXPECT_EQ(midiMessage::portSlot(event.message), 0);
}

TEST(ScaleAudition, ChannelProgramAndPercussionAsPlaybackHasThem)
{
    struct Case {
        const char* name;
        Json track;
        int status;         // of the first note-on
        int programChanges; // how many
        int program;
    };
    // Channel 37 is 2 * 16 + 5, so the status is 0x95. For percussion the stored channel 9 and
    // instrument 0 are both passed over: a scale needs pitches, which the drum channel does not
    // give. A track without a channel object ends up with the same values.
    const Case cases[] = {
        {"a channel of the third port is taken into 0..15", auditionTrack({{"channel", 37}, {"instrument", 0}}), 0x95, 1, 0},
        {"no instrument sends no program change", auditionTrack({{"channel", 4}, {"instrument", -1}}), 0x94, 0, -1},
        {"percussion plays on the first channel with program 24", auditionTrack({{"channel", 9}, {"instrument", 0}}, true),
         0x90, 1, 24},
        {"no channel object", Json{{"name", "x"}}, 0x90, 1, 24},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const PlaybackSequence sequence = preview::scaleAuditionSequence(test.track, {67});
        int changes = 0;
        // Stays -1 when no note-on is found, which matches no expected status.
        int firstOn = -1;
        for (const PlaybackEvent& event : sequence.events) {
            const int status = midiMessage::status(event.message);
            if ((status & 0xF0) == 0xC0) {
                ++changes;
                // Not reached in the case without a program change, so the -1 in its row is never
                // compared.
                EXPECT_EQ(midiMessage::data1(event.message), test.program);
            }
            if ((status & 0xF0) == 0x90 && firstOn < 0)
                firstOn = status;
        }
        // The count is needed as well: the check inside the loop would say nothing if the program
        // change were missing.
        EXPECT_EQ(changes, test.programChanges);
        EXPECT_EQ(firstOn, test.status);
    }
}
