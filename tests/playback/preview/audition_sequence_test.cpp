// The sequences of auditions: pitches one after another after bank and program, the channel always a valid
// note channel, no program change for a track without instrument, the instrument audition's pitches, and the
// preferences' metronome and output test notes.
#include <gtest/gtest.h>

#include "playback/preview/audition_sequence.h"

namespace {

// What a test compares of an event; its order is left out, since the position in the list already
// shows it.
struct Sent {
    std::int64_t tick;
    std::uint32_t message;
};

// Besides copying, this checks for every event that it belongs to no track and goes to port slot
// 0, so each test that calls it covers both rules. The checks don't stop the test, and the list is
// complete even when one fails.
std::vector<Sent> sentOf(const PlaybackSequence& sequence)
{
    std::vector<Sent> list;
    for (const PlaybackEvent& event : sequence.events) {
        EXPECT_EQ(event.track, -1);
        EXPECT_EQ(event.message >> 24, 0u) << "port slot 0";
        list.push_back({event.tick, event.message});
    }
    return list;
}

// EXPECT_EQ on two vectors compares their elements with this operator.
bool operator==(const Sent& a, const Sent& b) { return a.tick == b.tick && a.message == b.message; }

// Same byte layout as the player's messages, without a slot. Nothing is masked, so the arguments
// must already fit: data up to 127.
std::uint32_t msg(int status, int data1, int data2) { return std::uint32_t(status) | std::uint32_t(data1) << 8 | std::uint32_t(data2) << 16; }

// GoogleTest finds this by its name and the argument's type and uses it in failure messages. A
// note-on of key 60 at tick 0 reads 0:5f3c90, with the status in the last two digits.
void PrintTo(const Sent& sent, std::ostream* out) { *out << sent.tick << ":" << std::hex << sent.message; }

TEST(AuditionSequence, PitchesPlayOneAfterAnotherOnAValidChannel)
{
    // Each pitch has 480 ticks and sounds for 384 of them, so the third starts at 960 and the
    // length is 3 * 480 = 1440. Doubling adds the key 12 higher, unless that passes 127, as 127 +
    // 12 does. Channels keep their low four bits: 18 gives 2 and -1 gives 15. Pitch 200 is not
    // sent, but its 480 ticks still pass, so 50 starts at 480. Without pitches the two set-up
    // messages remain, and a length of 384.
    const struct {
        const char* name;
        std::vector<std::int32_t> pitches;
        int channel;
        int program;
        bool doubling;
        std::vector<Sent> expected;
        std::int64_t length;
    } cases[] = {
        {"12-string triad doubled", {60, 64, 67}, 0, 25, true,
         {{0, msg(0xB0, 0, 0)}, {0, msg(0xC0, 25, 0)}, {0, msg(0x90, 60, 95)}, {0, msg(0x90, 72, 95)},
          {384, msg(0x80, 60, 0)}, {384, msg(0x80, 72, 0)}, {480, msg(0x90, 64, 95)}, {480, msg(0x90, 76, 95)},
          {864, msg(0x80, 64, 0)}, {864, msg(0x80, 76, 0)}, {960, msg(0x90, 67, 95)}, {960, msg(0x90, 79, 95)},
          {1344, msg(0x80, 67, 0)}, {1344, msg(0x80, 79, 0)}},
         1440},
        {"127 doubled plays alone", {127}, 3, 0, true,
         {{0, msg(0xB3, 0, 0)}, {0, msg(0xC3, 0, 0)}, {0, msg(0x93, 127, 95)}, {384, msg(0x83, 127, 0)}}, 480},
        {"channel 18 plays on 2", {40}, 18, 1, false,
         {{0, msg(0xB2, 0, 0)}, {0, msg(0xC2, 1, 0)}, {0, msg(0x92, 40, 95)}, {384, msg(0x82, 40, 0)}}, 480},
        {"channel -1 plays on 15", {40}, -1, 1, false,
         {{0, msg(0xBF, 0, 0)}, {0, msg(0xCF, 1, 0)}, {0, msg(0x9F, 40, 95)}, {384, msg(0x8F, 40, 0)}}, 480},
        {"no instrument: no program change", {40}, 0, -1, false,
         {{0, msg(0xB0, 0, 0)}, {0, msg(0x90, 40, 95)}, {384, msg(0x80, 40, 0)}}, 480},
        {"a pitch outside MIDI keeps its place", {200, 50}, 0, 0, false,
         {{0, msg(0xB0, 0, 0)}, {0, msg(0xC0, 0, 0)}, {480, msg(0x90, 50, 95)}, {864, msg(0x80, 50, 0)}}, 960},
        {"no pitches", {}, 0, 0, false, {{0, msg(0xB0, 0, 0)}, {0, msg(0xC0, 0, 0)}}, 384},
    };
    for (const auto& c : cases) {
        const PlaybackSequence sequence = tesk::preview::buildAuditionSequence(c.pitches, c.channel, c.program, 0, c.doubling);
        EXPECT_EQ(sentOf(sequence), c.expected) << c.name;
        EXPECT_EQ(sequence.length, c.length) << c.name;
        // Asserted, not just expected, because the next line reads the first element.
        ASSERT_EQ(sequence.tempos.size(), 1u) << c.name;
        EXPECT_EQ(sequence.tempos[0].bpm, 120) << c.name;
    }
}

TEST(AuditionSequence, TheInstrumentAuditionPlaysDrumsOrATriad)
{
    // Some tracks leave out one of the flags, and a missing flag must count as false. In the last
    // case both are set and percussion wins: the drum keys come without doubling, since a drum key
    // 12 higher would be another instrument.
    const struct {
        const char* name;
        tesk::Json track;
        std::vector<std::int32_t> pitches;
        bool doubling;
    } cases[] = {
        {"guitar", {{"isPercussionTrack", false}}, {60, 64, 67}, false},
        {"12-string guitar", {{"is12StringedRivareTrack", true}}, {60, 64, 67}, true},
        {"drums", {{"isPercussionTrack", true}}, {36, 38, 42}, false},
        {"drums flagged 12-string", {{"isPercussionTrack", true}, {"is12StringedRivareTrack", true}}, {36, 38, 42}, false},
    };
    for (const auto& c : cases) {
        const tesk::preview::InstrumentAudition audition = tesk::preview::instrumentAudition(c.track);
        EXPECT_EQ(audition.pitches, c.pitches) << c.name;
        EXPECT_EQ(audition.octaveDoubling, c.doubling) << c.name;
    }
}

TEST(AuditionSequence, ThePreferencesTestNotes)
{
    const PlaybackSequence click = tesk::preview::metronomeAuditionSequence(37, 127);
    // The click needs no bank or program message: status 0x99 is the percussion channel, where the
    // key picks the sound. Key and velocity are the arguments passed in.
    EXPECT_EQ(sentOf(click), (std::vector<Sent>{{0, msg(0x99, 37, 127)}, {240, msg(0x89, 37, 0)}}));
    EXPECT_EQ(click.length, 240);
    const PlaybackSequence output = tesk::preview::outputAuditionSequence();
    // The output test sets program 24 and holds key 64 for 960 ticks, one quarter, and the length
    // ends with the note-off.
    EXPECT_EQ(sentOf(output), (std::vector<Sent>{{0, msg(0xC0, 24, 0)}, {0, msg(0x90, 64, 95)}, {960, msg(0x80, 64, 0)}}));
    EXPECT_EQ(output.length, 960);
}

}
