#include "playback/channel_visits.h"

#include "tests/playback/sequence_events.h"
#include "tests/playback/test_score.h"
#include "tests/playback/visited_channel.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace {

using tesk::testing::TestScore;

using Sound = std::array<int, 4>; // bank, program, volume, pan

// A note-on as a listener hears it.
struct Struck {
    const char* what;
    std::int64_t tick;
    int channel;
    int key;
    int track;
    Sound sound;
};

// (tick, value) of the program changes, or of one controller's messages, on a channel.
std::vector<std::pair<std::int64_t, int>> valuesOn(const PlaybackSequence& sequence, int channel, int controller = -1)
{
    std::vector<std::pair<std::int64_t, int>> values;
    if (controller < 0)
        for (const PlaybackEvent& event : tesk::testing::messagesOf(sequence, 0xC0, channel))
            values.emplace_back(event.tick, tesk::midiMessage::data1(event.message));
    else
        for (const PlaybackEvent& event : tesk::testing::controllerOf(sequence, controller, channel))
            values.emplace_back(event.tick, tesk::midiMessage::data2(event.message));
    return values;
}

}

TEST(ChannelVisits, EveryNoteOnAChannelAnotherTrackVisitsSoundsWithItsOwnTracksSound)
{
    // Track 1 bends and dives on channel 1 between track 2's notes there (see visitedChannel). Each note starts with
    // its own track's bank, program, volume and pan on its channel, unbent; track 2's volume change, made while
    // track 1 dives, reaches track 2's next notes and not the dive.
    const PlaybackSequence sequence = tesk::buildPlaybackEvents(tesk::testing::visitedChannel().build(), 0);
    const Sound guitar{2, 25, 90, 30};
    const Sound organ{0, 40, 50, 100};
    const Sound organLouder{0, 40, 72, 100};
    const Struck heard[] = {
        {"track 1's held B3 in bar 1", 0, 0, 59, 0, guitar},
        {"track 2's G3 on beat 1", 0, 1, 55, 1, organ},
        {"track 1's bend on channel 1", 960, 1, 64, 0, guitar},
        {"track 2's G3 on beat 3, after the bend", 1920, 1, 55, 1, organ},
        {"track 1's held B3 in bar 2", 3840, 0, 59, 0, guitar},
        {"track 2's G3 on beat 1 of bar 2", 3840, 1, 55, 1, organ},
        {"track 1's dive on channel 1", 4800, 1, 64, 0, guitar},
        {"track 2's G3 on beat 3 of bar 2, after the dive, at its new volume", 5760, 1, 55, 1, organLouder},
        {"track 2's bent G3 on beat 4 of bar 2", 6720, 1, 55, 1, organLouder},
    };
    std::size_t notes = 0;
    for (int channel : {0, 1})
        notes += tesk::testing::noteOnsOf(sequence, channel).size();
    EXPECT_EQ(notes, std::size(heard));
    for (const Struck& note : heard) {
        std::size_t index = sequence.events.size();
        for (std::size_t i = 0; i < sequence.events.size(); ++i)
            if (sequence.events[i].tick == note.tick &&
                sequence.events[i].message == tesk::midiMessage::pack(0x90 | note.channel, note.key, 95))
                index = i;
        ASSERT_LT(index, sequence.events.size()) << note.what;
        EXPECT_EQ(sequence.events[index].track, note.track) << note.what;
        EXPECT_EQ(tesk::testing::channelState(sequence, index, note.channel), note.sound) << note.what;
        EXPECT_NEAR(tesk::testing::bentSemitones(sequence, note.channel, note.tick), 0.0, 0.01) << note.what;
    }
    EXPECT_NEAR(tesk::testing::bentSemitones(sequence, 1, 1919), 2.0, 0.01) << "the bend reaches F#4";
    EXPECT_NEAR(tesk::testing::bentSemitones(sequence, 1, 5400), -24.0, 0.01) << "the dive reaches E2";
    EXPECT_NEAR(tesk::testing::bentSemitones(sequence, 1, 7679), 2.0, 0.01) << "track 2's bend reaches A3";
}

TEST(ChannelVisits, OnlyTheFirstNoteAfterAVisitSendsItsTracksSoundAgain)
{
    // Two tracks that share channel 1 as their own (program 40, volume 50), playing in turn, are no visitors of
    // each other: after the start neither sends its sound again.
    TestScore sharing(2, 1);
    for (int track : {0, 1}) {
        sharing.channel(track)["channel"] = 1;
        sharing.channel(track)["effectChannel"] = 1;
        sharing.channel(track)["instrument"] = 40;
        sharing.channel(track)["volume"] = 50;
    }
    for (int beat = 0; beat < 4; ++beat) {
        sharing.beat(beat % 2, 0, 0, 4);
        sharing.beat(1 - beat % 2, 0, 0, 4, 2);
    }
    using Values = std::vector<std::pair<std::int64_t, int>>;
    struct Case {
        const char* name;
        TestScore score;
        Values programs; // on channel 1
        Values volumes;  // on channel 1
    };
    const Case cases[] = {
        // Track 1 sets channel 1 up at the start for its bends, then track 2's setup there takes over.
        {"track 1 visiting track 2's channel", tesk::testing::visitedChannel(),
         {{0, 25}, {0, 40}, {960, 25}, {1920, 40}, {4800, 25}, {5760, 40}},
         {{0, 90}, {0, 50}, {960, 90}, {1920, 50}, {4800, 90}, {5760, 72}}},
        // Each sets its volume at the start, for the mixer's live changes to the track to reach it.
        {"two tracks sharing channel 1 in turn", sharing, {{0, 40}}, {{0, 50}, {0, 50}}},
    };
    for (const Case& c : cases) {
        const PlaybackSequence sequence = tesk::buildPlaybackEvents(c.score.build(), 0);
        EXPECT_EQ(valuesOn(sequence, 1), c.programs) << c.name;
        EXPECT_EQ(valuesOn(sequence, 1, 7), c.volumes) << c.name;
    }
}
