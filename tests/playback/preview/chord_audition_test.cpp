/*
 * Tests the sequence that lets a chord be heard on its track: a block of set-up messages, then all
 * notes struck together and released after one quarter. One test checks that nothing leaves the
 * track's channel, the other what is sent, how often and in which order. Both read the packed
 * messages directly, through two helpers that look at the status byte.
 */
#include "playback/preview/chord_audition.h"

#include <gtest/gtest.h>

using tesk::Json;

namespace {

Json auditionTrack(int channel, bool drums = false)
{
    return Json{{"isPercussionTrack", drums},
                {"channel", Json{{"channel", channel}, {"instrument", 25}, {"bank", 0}, {"volume", 100}, {"balance", 64}}}};
}

// The whole status byte, so the channel in its low four bits is still there.
int statusOf(const PlaybackEvent& event)
{
    return int(event.message & 0xFF);
}

// Counts exact matches, channel included: a note-on that strayed to another channel is not
// counted.
int countStatus(const PlaybackSequence& sequence, int status)
{
    int count = 0;
    for (const PlaybackEvent& event : sequence.events)
        count += statusOf(event) == status;
    return count;
}

}

TEST(ChordAudition, EveryMessageStaysOnTheTracksChannelOfItsPort)
{
    struct Case {
        const char* name;
        Json track;
        int channel;
    };
    // The stored channel runs across the ports, 16 to each, so 17 is channel 1 of port 2 and 63 is
    // 48 + 15. Percussion takes channel 9 whatever is stored, and a track without a channel takes
    // 0.
    const Case cases[] = {
        {"port 1", auditionTrack(3), 3},
        {"port 2, stored channel 17", auditionTrack(17), 1},
        {"port 4, stored channel 63", auditionTrack(63), 15},
        {"drums on any channel", auditionTrack(20, true), 9},
        {"a track without channel", Json::object(), 0},
    };
    for (const Case& c : cases) {
        const PlaybackSequence sequence = tesk::preview::chordAuditionSequence(c.track, {40, 47, 52});
        // With no events the loop below would check nothing and the case would pass.
        ASSERT_FALSE(sequence.events.empty()) << c.name;
        for (const PlaybackEvent& event : sequence.events) {
            EXPECT_EQ(statusOf(event) & 0x0F, c.channel) << c.name;
            EXPECT_GE(statusOf(event), 0x80) << c.name;
            EXPECT_LT(statusOf(event), 0xF0) << c.name << ": no system message";
            EXPECT_EQ(event.track, -1);
        }
        EXPECT_EQ(countStatus(sequence, 0x90 | c.channel), 3) << c.name;
        EXPECT_EQ(countStatus(sequence, 0x80 | c.channel), 3) << c.name;
        // Exactly one pitch bend belongs to the set-up, so that a bend left over on the channel
        // does not detune the chord.
        EXPECT_EQ(countStatus(sequence, 0xE0 | c.channel), 1) << c.name;
        EXPECT_EQ(sequence.length, 960);
    }
}

TEST(ChordAudition, NotesAfterTheSetUpForOneQuarter)
{
    // Without pitches the set-up is still sent in full, 10 + 1 + 1 = 12 messages.
    const PlaybackSequence silent = tesk::preview::chordAuditionSequence(auditionTrack(0), {});
    EXPECT_EQ(countStatus(silent, 0x90), 0);
    EXPECT_EQ(countStatus(silent, 0x80), 0);
    EXPECT_EQ(silent.events.size(), 12u) << "the ten set-up messages, expression and the centred bend";

    // Two strings may sound the same key; each keeps its own note-on and note-off, and they are
    // not merged into one.
    const PlaybackSequence doubled = tesk::preview::chordAuditionSequence(auditionTrack(0), {64, 64});
    std::vector<std::pair<std::int64_t, int>> notes;
    // The mask 0xE0 drops the bit in which 0x80 and 0x90 differ, so one comparison takes note-offs
    // and note-ons together. A controller gives 0xA0 and is passed over.
    for (const PlaybackEvent& event : doubled.events)
        if ((statusOf(event) & 0xE0) == 0x80)
            notes.emplace_back(event.tick, int(event.message & 0xFFFFFF));
    EXPECT_EQ(notes, (std::vector<std::pair<std::int64_t, int>>{
                         {0, 0x90 | 64 << 8 | 95 << 16}, {0, 0x90 | 64 << 8 | 95 << 16}, {960, 0x80 | 64 << 8},
                         {960, 0x80 | 64 << 8}}));
    const PlaybackEvent& last = doubled.events.back();
    EXPECT_EQ(last.tick, 960);
    for (std::size_t i = 1; i < doubled.events.size(); ++i)
        EXPECT_LE(doubled.events[i - 1].tick, doubled.events[i].tick);
    // The low 16 bits hold status and controller number, so this finds controller 11 on channel 0
    // whatever its value.
    const auto expression = std::find_if(doubled.events.begin(), doubled.events.end(), [](const PlaybackEvent& e) {
        return (e.message & 0xFFFF) == (0xB0 | 11 << 8);
    });
    // Must hold before the iterator is dereferenced in the next line.
    ASSERT_NE(expression, doubled.events.end());
    EXPECT_EQ((expression->message >> 16) & 0x7F, 127u);
}
