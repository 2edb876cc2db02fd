/*
 * Pins down which channel messages are dropped as repeats and which have to be sent again. Two
 * tests feed hand-made lists to dropUnchangedControllers, which removes events from the very list
 * it is given; another builds a whole score and looks at what is left of its setup messages. The
 * tables mark each message as kept or not, and the expected result is copied out by those marks
 * before the call, because the call alters the original.
 */
#include "playback/controller_changes.h"

#include "playback/midi_message.h"
#include "tests/playback/sequence_events.h"
#include "tests/playback/test_score.h"

#include <gtest/gtest.h>

namespace {

using tesk::Json;

using tesk::testing::TestScore;
namespace message = tesk::midiMessage;

// The marks in kept run parallel to sent, one for each message; a shorter list would be read past
// its end.
struct ChangeCase {
    const char* name;
    std::vector<std::uint32_t> sent;
    std::vector<bool> kept;
};

// The six messages that set a channel's pitch-bend range: parameter 0 selected, the semitones, no parameter again.
std::vector<std::uint32_t> bendRange(int channel, int semitones)
{
    // The order carries the meaning: data entry goes to whatever parameter is selected at that
    // moment, and the closing pair of 127 deselects it, so that stray data entry later cannot
    // alter the range.
    return {message::controlChange(channel, 101, 0),   message::controlChange(channel, 100, 0),
            message::controlChange(channel, 6, semitones), message::controlChange(channel, 38, 0),
            message::controlChange(channel, 101, 127), message::controlChange(channel, 100, 127)};
}

std::vector<std::uint32_t> joined(std::initializer_list<std::vector<std::uint32_t>> parts)
{
    std::vector<std::uint32_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Spells out runs of marks: {8, true}, {7, false} becomes eight times true, then seven times
// false.
std::vector<bool> each(std::initializer_list<std::pair<std::size_t, bool>> runs)
{
    std::vector<bool> all;
    for (const auto& [count, kept] : runs)
        all.insert(all.end(), count, kept);
    return all;
}

}

TEST(ControllerChanges, AValueIsSentOnlyWhenItChangesItsPortAndChannel)
{
    const std::uint32_t onSlot1 = message::withPortSlot(message::controlChange(0, 7, 100), 1);
    // Values are remembered per port and channel. A bank takes effect only with the next program
    // change, so a new bank makes the same program worth sending again. Reset all controllers
    // forgets what was remembered and is itself sent each time. The same bend under a new range is
    // another pitch. Loose parameter and data entry messages pass each time, but a complete range
    // of six is compared as a whole. In the last case the first 1 + 6 + 1 = 8 messages stay and
    // the next 6 + 1 = 7 go, as the repeated range leaves the bend's meaning alone.
    const ChangeCase cases[] = {
        {"the same volume twice", {message::controlChange(0, 7, 100), message::controlChange(0, 7, 100)}, {true, false}},
        {"a new volume", {message::controlChange(0, 7, 100), message::controlChange(0, 7, 90)}, {true, true}},
        {"the same volume on another channel", {message::controlChange(0, 7, 100), message::controlChange(1, 7, 100)},
         {true, true}},
        {"the same volume on another port", {message::controlChange(0, 7, 100), onSlot1}, {true, true}},
        {"the same pan after a volume", {message::controlChange(0, 10, 64), message::controlChange(0, 7, 100),
                                         message::controlChange(0, 10, 64)}, {true, true, false}},
        {"the same program twice", {message::programChange(0, 30), message::programChange(0, 30)}, {true, false}},
        {"the same program after a new bank",
         {message::programChange(0, 30), message::controlChange(0, 0, 1), message::programChange(0, 30)},
         {true, true, true}},
        {"the same program after the same bank",
         {message::controlChange(0, 0, 0), message::programChange(0, 30), message::controlChange(0, 0, 0),
          message::programChange(0, 30)},
         {true, true, false, false}},
        {"everything again after reset all controllers",
         {message::controlChange(0, 7, 100), message::controlChange(0, 121, 0), message::controlChange(0, 7, 100),
          message::controlChange(0, 121, 0)},
         {true, true, true, true}},
        {"parameter numbers and data entry each time",
         {message::controlChange(0, 101, 0), message::controlChange(0, 100, 0), message::controlChange(0, 6, 12),
          message::controlChange(0, 101, 0), message::controlChange(0, 100, 0), message::controlChange(0, 6, 12)},
         {true, true, true, true, true, true}},
        {"the same bend twice", {message::pitchBend(0, 500), message::pitchBend(0, 500)}, {true, false}},
        {"the same bend under a new range",
         {message::pitchBend(0, 500), message::controlChange(0, 6, 2), message::pitchBend(0, 500)}, {true, true, true}},
        {"notes always", {message::pack(0x90, 60, 90), message::pack(0x90, 60, 90)}, {true, true}},
        {"the same bend range twice", joined({bendRange(0, 12), bendRange(0, 12)}), each({{6, true}, {6, false}})},
        {"a new bend range", joined({bendRange(0, 12), bendRange(0, 14)}), each({{12, true}})},
        {"the same bend range on another channel", joined({bendRange(0, 12), bendRange(1, 12)}), each({{12, true}})},
        {"the same bend range after reset all controllers",
         joined({bendRange(0, 12), {message::controlChange(0, 121, 0)}, bendRange(0, 12)}), each({{13, true}})},
        {"the same bend range after other data entry",
         joined({bendRange(0, 12), {message::controlChange(0, 6, 5)}, bendRange(0, 12)}), each({{13, true}})},
        {"the same bend before and after the range set again",
         joined({{message::pitchBend(0, 500)}, bendRange(0, 12), {message::pitchBend(0, 500)}, bendRange(0, 12),
                 {message::pitchBend(0, 500)}}),
         each({{8, true}, {7, false}})},
    };
    for (const ChangeCase& c : cases) {
        std::vector<PlaybackEvent> events;
        for (std::uint32_t sent : c.sent)
            events.push_back({std::int64_t(events.size()) * 10, sent, 1, 0});
        std::vector<PlaybackEvent> expected;
        for (std::size_t i = 0; i < events.size(); ++i)
            if (c.kept[i])
                expected.push_back(events[i]);
        tesk::dropUnchangedControllers(events);
        // Stops at a wrong count, as the loop below would otherwise read past the end of expected.
        ASSERT_EQ(events.size(), expected.size()) << c.name;
        for (std::size_t i = 0; i < events.size(); ++i)
            EXPECT_EQ(events[i].message, expected[i].message) << c.name;
    }
}

TEST(ControllerChanges, ATrackWithAMixChangeSendsItsProgramVolumeAndPanOnlyWhereTheyChange)
{
    // Sixteen quarter notes of a steel-string guitar (program 25) at volume 100, pan centre, over four bars; the mix
    // table of bar 3 turns the volume down to 96 (12 of 16).
    TestScore score(1, 4);
    score.channel(0)["instrument"] = 25;
    score.channel(0)["volume"] = 100;
    score.channel(0)["balance"] = 64;
    for (int bar = 0; bar < 4; ++bar)
        score.beats(0, bar, 0, 4, 4);
    // The change sits on the first beat of the third bar, at tick 2 × 3840 = 7680. A mix value
    // counts in steps of 8, so 12 becomes 12 × 8 = 96.
    TestScore::setMixChange(score.song()["tracks"][0]["measures"][2]["voices"][0]["beats"][0],
                            TestScore::mixChange({{"volume", TestScore::mixItem(12)}}));
    const PlaybackSequence sequence = tesk::testing::builtEvents(score);
    std::vector<std::pair<std::int64_t, int>> programs;
    std::vector<std::pair<std::int64_t, int>> volumes;
    std::vector<std::pair<std::int64_t, int>> pans;
    // Messages are gathered from all channels, so a setup sent on a second channel would show up
    // in the lists as well.
    for (const PlaybackEvent& event : sequence.events) {
        const int status = message::status(event.message);
        if (status == 0xC0)
            programs.emplace_back(event.tick, message::data1(event.message));
        if (status == 0xB0 && message::data1(event.message) == 7)
            volumes.emplace_back(event.tick, message::data2(event.message));
        if (status == 0xB0 && message::data1(event.message) == 10)
            pans.emplace_back(event.tick, message::data2(event.message));
    }
    // Program and pan appear once for the whole piece: the mix change alters neither and must not
    // bring them back.
    EXPECT_EQ(programs, (std::vector<std::pair<std::int64_t, int>>{{0, 25}}));
    EXPECT_EQ(volumes, (std::vector<std::pair<std::int64_t, int>>{{0, 100}, {7680, 96}}));
    EXPECT_EQ(pans, (std::vector<std::pair<std::int64_t, int>>{{0, 64}}));
    EXPECT_EQ(tesk::testing::noteStarts(sequence).size(), 16u);
}

// By track, a volume is a repeat only if the same track was the last to set it on the channel.
// That is why the third message of the first case stays for the player although it equals that
// track's own first one: the other track came in between. A repeated bank and program are dropped
// in both modes, whichever track sends them.
TEST(ControllerChanges, ForAPlayerAValueAnotherTrackSetIsItsOwnAndForAFileItIsARepeat)
{
    // The player replaces a track's controllers by the mixer's live values for that track, wherever they play.
    struct Sent {
        std::uint32_t message;
        int track;
    };
    struct TrackCase {
        const char* name;
        std::vector<Sent> sent;
        std::vector<bool> keptForPlayer;
        std::vector<bool> keptForFile;
    };
    const TrackCase cases[] = {
        {"the same volume from another track",
         {{message::controlChange(1, 7, 80), 1}, {message::controlChange(1, 7, 80), 0}, {message::controlChange(1, 7, 80), 1}},
         {true, true, true},
         {true, false, false}},
        {"the same volume from the same track", {{message::controlChange(1, 7, 80), 1}, {message::controlChange(1, 7, 80), 1}},
         {true, false},
         {true, false}},
        {"the same bank and program from another track",
         {{message::controlChange(1, 0, 0), 1}, {message::programChange(1, 40), 1}, {message::controlChange(1, 0, 0), 0},
          {message::programChange(1, 40), 0}},
         {true, true, false, false},
         {true, true, false, false}},
    };
    for (const TrackCase& c : cases)
        for (const bool byTrack : {true, false}) {
            // Each mode needs a new list, since the call shortens the one it gets.
            std::vector<PlaybackEvent> events;
            for (const Sent& sent : c.sent)
                events.push_back({std::int64_t(events.size()) * 10, sent.message, 1, sent.track});
            const std::vector<bool>& kept = byTrack ? c.keptForPlayer : c.keptForFile;
            // The messages of a case can be identical, so comparing them would not tell which copy
            // survived. Ticks do: they count 0, 10, 20 in the order sent, and for a file the first
            // case has to leave just tick 0.
            std::vector<std::int64_t> expected;
            for (std::size_t i = 0; i < events.size(); ++i)
                if (kept[i])
                    expected.push_back(events[i].tick);
            tesk::dropUnchangedControllers(events, byTrack);
            std::vector<std::int64_t> ticks;
            for (const PlaybackEvent& event : events)
                ticks.push_back(event.tick);
            EXPECT_EQ(ticks, expected) << c.name << (byTrack ? ", for a player" : ", for a file");
        }
}
