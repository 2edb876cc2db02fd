/*
 * Checks the steps that rework a playback sequence for MIDI export, each on a handful of
 * hand-packed events. An event's track is an index into trackNames, or -1 when it belongs to no
 * track. Splitting adds tracks, and a scoreTrackOf vector records which score track each one came
 * from; options are held per score track, so later steps reach the added tracks through that
 * vector. The steps that drop single events return the start of the leftover tail for the caller
 * to erase, while the others change the sequence in place.
 */
#include "formats/midi/export_tracks.h"

#include "playback/midi_message.h"
#include "tests/playback/test_score.h"

#include <gtest/gtest.h>

namespace {

using tesk::midiExport::TrackOptions;
using tesk::midiMessage::pack;
using tesk::testing::TestScore;

// What the expectations compare: time, status byte, first data byte and track. Velocities,
// controller values and the event's third field are left out.
struct Routed {
    std::int64_t tick;
    int status;
    int data1;
    int track;

    bool operator==(const Routed&) const = default;
};

// Keeps the events in their order, so comparing the result also checks that a step did not reorder
// them.
std::vector<Routed> routed(const std::vector<PlaybackEvent>& events)
{
    std::vector<Routed> result;
    for (const PlaybackEvent& event : events)
        result.push_back({event.tick, tesk::midiMessage::status(event.message), tesk::midiMessage::data1(event.message),
                          event.track});
    return result;
}

// A score of one guitar track "Rivare" (instrument 25, channel 0) and a drum track "Drums".
tesk::Score guitarAndDrums()
{
    TestScore score(2, 1);
    // Both names matter to the tests, because added tracks build theirs from them, as in "Rivare
    // (Program 31)" and "Drums (Unmapped)".
    score.song()["tracks"][0]["name"] = "Rivare";
    score.channel(0)["instrument"] = 25;
    score.song()["tracks"][1]["name"] = "Drums";
    score.percussion(1);
    return score.build();
}

// Names are copied in score order, so an event's track number fits both score.tracks and
// trackNames until a step adds or removes tracks.
PlaybackSequence sequenceFor(const tesk::Score& score, std::vector<PlaybackEvent> events)
{
    PlaybackSequence sequence;
    for (const tesk::Track& track : score.tracks)
        sequence.trackNames.push_back(track.name);
    sequence.events = std::move(events);
    return sequence;
}

}

TEST(ExportTracks, RivareTracksPlayAnOctaveUpAndDropWhatWouldPassTheTopKey)
{
    // Key 115 becomes 127, the top MIDI key, and stays. Key 116 would become 128, so its note-on
    // and its note-off both go. Controller 116 keeps its number because it is no key, and drum key
    // 116 stays because the first flag is off for track 1.
    std::vector<PlaybackEvent> events = {
        {0, pack(0x90, 40, 110), 3, 0},  {0, pack(0x90, 115, 110), 3, 0}, {0, pack(0x90, 116, 110), 3, 0},
        {0, pack(0xB0, 116, 1), 1, 0},   {0, pack(0x99, 116, 90), 3, 1},  {960, pack(0x80, 40, 0), 2, 0},
        {960, pack(0x80, 116, 0), 2, 0}, {960, pack(0x80, 115, 0), 2, 0},
    };
    events.erase(tesk::midiExport::transposeForShreddage(events, {{true, false, false}, {false, false, false}}),
                 events.end());
    EXPECT_EQ(routed(events), (std::vector<Routed>{{0, 0x90, 52, 0}, {0, 0x90, 127, 0}, {0, 0xB0, 116, 0},
                                                   {0, 0x99, 116, 1}, {960, 0x80, 52, 0}, {960, 0x80, 127, 0}}));
}

TEST(ExportTracks, AProgramChangeStartsANewTrackAndANoteEndsWhereItBegan)
{
    const tesk::Score score = guitarAndDrums();
    // Channel 0 moves from program 26 to 30 at tick 7680 while key 60 is sounding. Its note-off at
    // 8000 must stay on track 0 with its note-on, or the note would hang there; key 62, struck at
    // the same tick, already belongs to the new track.
    PlaybackSequence sequence = sequenceFor(score, {
                                                       {0, pack(0xC0, 25, 0), 2, 0},
                                                       {0, pack(0xC0, 26, 0), 2, 0},
                                                       {7000, pack(0x90, 60, 90), 3, 0},
                                                       {7680, pack(0xC0, 30, 0), 2, 0},
                                                       {7680, pack(0xC0, 30, 0), 2, 0},
                                                       {7680, pack(0xC1, 40, 0), 2, 0},
                                                       {8000, pack(0x80, 60, 0), 2, 0},
                                                       {8000, pack(0x90, 62, 90), 3, 0},
                                                       {15360, pack(0xC0, 25, 0), 2, 0},
                                                       {16000, pack(0x90, 64, 0), 2, 0},
                                                   });
    const std::vector<int> scoreTrackOf =
        tesk::midiExport::splitProgramChanges(sequence, score, {{false, true, false}, {false, true, false}});
    // Names count programs from 1, so data byte 30 reads as 31. Going back to program 25 at tick
    // 15360 opens another track instead of returning to track 0, which began with that program.
    EXPECT_EQ(sequence.trackNames,
              (std::vector<std::string>{"Rivare", "Drums", "Rivare (Program 31)", "Rivare (Program 26)"}));
    EXPECT_EQ(scoreTrackOf, (std::vector<int>{0, 1, 0, 0}));
    EXPECT_EQ(routed(sequence.events), (std::vector<Routed>{
                                           {0, 0xC0, 25, 0},
                                           {0, 0xC0, 26, 0}, // a change at tick 0 starts nothing
                                           {7000, 0x90, 60, 0},
                                           {7680, 0xC0, 30, 2},
                                           {7680, 0xC0, 30, 2}, // the same program again starts nothing
                                           {7680, 0xC1, 40, 2}, // another channel's program is no split
                                           {8000, 0x80, 60, 0},
                                           {8000, 0x90, 62, 2},
                                           {15360, 0xC0, 25, 3},
                                           {16000, 0x90, 64, 3}, // a note-on of velocity 0 ends nothing
                                       }));
}

TEST(ExportTracks, CleanTracksKeepTheirBendsAndTheirSetup)
{
    const tesk::Score score = guitarAndDrums();
    PlaybackSequence sequence = sequenceFor(score, {
                                                       {0, pack(0xB0, 7, 100), 1, 0},
                                                       {0, pack(0xC0, 25, 0), 2, 0},
                                                       {0, pack(0xB0, 7, 100), 1, -1},
                                                       {100, pack(0xB0, 7, 90), 1, 0},
                                                       {100, pack(0xE0, 0, 70), 1, 0},
                                                       {200, pack(0xC0, 30, 0), 2, 0},
                                                       {300, pack(0xB0, 10, 30), 1, 2},
                                                       {300, pack(0xB9, 7, 30), 1, 1},
                                                   });
    const std::vector<TrackOptions> options{{false, false, true}, {false, false, false}};
    auto& events = sequence.events;
    // The vector {0, 1, 0} says track 2 came from score track 0, so the clean flag covers it too
    // and its controller at tick 300 goes. On track 0 the controller and program change after tick
    // 0 go, while the setup at tick 0 and the bend at 100 stay. The event on track -1 and the drum
    // track's controller are not touched.
    events.erase(tesk::midiExport::stripControllers(events, {0, 1, 0}, options), events.end());
    EXPECT_EQ(routed(events), (std::vector<Routed>{{0, 0xB0, 7, 0},
                                                   {0, 0xC0, 25, 0},
                                                   {0, 0xB0, 7, -1},
                                                   {100, 0xE0, 0, 0},
                                                   {300, 0xB9, 7, 1}}));
}

TEST(ExportTracks, DrumMapsRenumberAndCanSplitOffWhatTheyDoNotMap)
{
    const tesk::Score score = guitarAndDrums();
    tesk::midiExport::DrumMap map;
    map.target[35] = 36;
    map.mapped[35] = true;
    // The count is stored beside the flags, so a map filled in by hand has to set both.
    map.mappedCount = 1;
    // Key 35 is also played on the guitar track, where it must keep its number: the map applies to
    // percussion tracks only.
    const std::vector<PlaybackEvent> drums = {
        {0, pack(0x99, 35, 90), 3, 1}, {0, pack(0x99, 38, 90), 3, 1}, {0, pack(0x90, 35, 90), 3, 0},
        {240, pack(0x89, 35, 0), 2, 1}, {240, pack(0x89, 38, 0), 2, 1},
    };
    for (const bool split : {true, false}) {
        // The map is applied in place, so each round starts from a fresh sequence and a fresh
        // scoreTrackOf.
        PlaybackSequence sequence = sequenceFor(score, drums);
        std::vector<int> scoreTrackOf{0, 1};
        tesk::midiExport::applyDrumMap(sequence, score, map, scoreTrackOf, split);
        // With the split, key 38 moves to a new track at index 2, note-on and note-off alike;
        // without it, the key stays on the drum track under its own number.
        const int unmapped = split ? 2 : 1;
        EXPECT_EQ(routed(sequence.events), (std::vector<Routed>{{0, 0x99, 36, 1},
                                                               {0, 0x99, 38, unmapped},
                                                               {0, 0x90, 35, 0},
                                                               {240, 0x89, 36, 1},
                                                               {240, 0x89, 38, unmapped}}))
            << split;
        EXPECT_EQ(sequence.trackNames.size(), split ? 3u : 2u);
        if (split) {
            EXPECT_EQ(sequence.trackNames[2], "Drums (Unmapped)");
            // The added track is recorded as coming from score track 1, the drums.
            EXPECT_EQ(scoreTrackOf, (std::vector<int>{0, 1, 1}));
        }
    }

    PlaybackSequence untouched = sequenceFor(score, drums);
    std::vector<int> scoreTrackOf{0, 1};
    // Splitting is asked for here, yet with nothing mapped the drums are not all moved to an
    // "Unmapped" track.
    tesk::midiExport::applyDrumMap(untouched, score, tesk::midiExport::DrumMap(), scoreTrackOf, true);
    EXPECT_EQ(routed(untouched.events), routed(drums)) << "a map that maps nothing changes nothing";
}

TEST(ExportTracks, LeavingOutATrackLeavesOutEveryTrackMadeFromIt)
{
    PlaybackSequence sequence;
    sequence.trackNames = {"Rivare", "Drums", "Rivare (Program 31)", "Drums (Unmapped)"};
    // The last event names track 7, which does not exist, and is expected to go. The event on
    // track -1 belongs to no track and stays, whatever is left out.
    sequence.events = {{0, pack(0xB0, 7, 100), 1, -1}, {0, pack(0x90, 60, 90), 3, 0}, {0, pack(0x99, 36, 90), 3, 1},
                       {0, pack(0x90, 61, 90), 3, 2},  {0, pack(0x99, 38, 90), 3, 3}, {0, pack(0x99, 40, 90), 3, 7}};
    // Tracks 0 and 2 come from the excluded score track 0. The kept tracks 1 and 3 close up to 0
    // and 1, and their events are renumbered to match.
    tesk::midiExport::keepIncludedTracks(sequence, {0, 1, 0, 1}, {false, true});
    EXPECT_EQ(sequence.trackNames, (std::vector<std::string>{"Drums", "Drums (Unmapped)"}));
    EXPECT_EQ(routed(sequence.events),
              (std::vector<Routed>{{0, 0xB0, 7, -1}, {0, 0x99, 36, 0}, {0, 0x99, 38, 1}}));
}
