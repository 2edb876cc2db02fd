/*
 * Builds short scores, turns each into a playback sequence and lets buildMetaEvents fill in the
 * time signature and marker events, which are then checked by tick and data bytes. The sequence
 * has to be built first, because the events are placed at played ticks, with repeats unrolled and
 * overfull bars at their real length. A plain 4/4 bar is 3840 ticks here and a quarter note 960.
 */
#include "formats/midi/export_meta_events.h"

#include "playback/sequence_assembly.h"
#include "tests/playback/test_score.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using tesk::testing::TestScore;

// Reduces the tempos to tick and bpm pairs so that a whole list can be compared at once.
std::vector<std::pair<std::int64_t, int>> tempoList(const PlaybackSequence& sequence)
{
    std::vector<std::pair<std::int64_t, int>> list;
    for (const PlaybackTempo& tempo : sequence.tempos)
        list.emplace_back(tempo.tick, tempo.bpm);
    return list;
}

}

TEST(ExportMetaEvents, TimeSignaturesAreWrittenWhereTheyChange)
{
    TestScore score(1, 3);
    score.timeSignature(2, 6, 8).marker(0, "Intro").marker(1, "");
    const tesk::Score built = score.build();
    PlaybackSequence sequence = tesk::buildPlaybackSequence(built, 0);
    tesk::midiExport::buildMetaEvents(sequence, built, true);
    // Two time signatures and one marker: the bar that keeps 4/4 adds no signature, and the empty
    // marker text adds no event.
    ASSERT_EQ(sequence.metaEvents.size(), 3u);
    EXPECT_EQ(sequence.metaEvents[0].type, 0x58);
    EXPECT_EQ(sequence.metaEvents[0].tick, 0);
    // The second byte is the power of two of the denominator, so 4/4 gives 4, 2 and 6/8 further
    // down gives 6, 3. The last two are MIDI clocks per metronome click and 32nd notes per
    // quarter.
    EXPECT_EQ(sequence.metaEvents[0].data, (std::vector<std::uint8_t>{4, 2, 24, 8}));
    EXPECT_EQ(sequence.metaEvents[1].type, 0x06) << "the marker after the time signature of its tick";
    EXPECT_EQ(sequence.metaEvents[1].data, (std::vector<std::uint8_t>{'I', 'n', 't', 'r', 'o'}));
    EXPECT_EQ(sequence.metaEvents[2].tick, 2 * 3840);
    EXPECT_EQ(sequence.metaEvents[2].data, (std::vector<std::uint8_t>{6, 3, 24, 8}));

    // Run again on the same sequence: the count of 2 shows that the events are replaced, not added
    // to the three already there.
    tesk::midiExport::buildMetaEvents(sequence, built, false);
    EXPECT_EQ(sequence.metaEvents.size(), 2u) << "no markers when they are left out";
}

TEST(ExportMetaEvents, MarkersAndTempoFollowTheUnrolledBars)
{
    TestScore score(1, 3);
    score.song()["tempo"] = 100;
    // The bars play as 1, 2, 2, 3, so they start at 0, 3840, 7680 and 11520.
    score.marker(1, "Verse").repeatOpen(1).repeatClose(1, 1);
    score.beats(0, 0, 0, 1, 1);
    TestScore::setMixChange(score.beat(0, 2, 0, 1), TestScore::mixChange({{"tempo", TestScore::mixItem(110, 4)}}));
    const tesk::Score built = score.build();
    PlaybackSequence sequence = tesk::buildPlaybackSequence(built, 0);
    tesk::midiExport::buildMetaEvents(sequence, built, true);
    std::vector<std::int64_t> markers;
    for (const PlaybackMetaEvent& meta : sequence.metaEvents)
        if (meta.type == 0x06)
            markers.push_back(meta.tick);
    EXPECT_EQ(markers, (std::vector<std::int64_t>{3840, 7680})) << "a repeated bar's marker comes on every pass";

    std::vector<std::pair<std::int64_t, int>> expected{{0, 100}};
    // Ten bpm over 3840 ticks is one step every 384 ticks: 101 at 11904, up to 109 at 14976. Step
    // ten would fall on 15360, where the last bar ends, so the loop stops at nine.
    for (int step = 1; step < 10; ++step)
        expected.emplace_back(3 * 3840 + 384 * step, 100 + step);
    EXPECT_EQ(tempoList(sequence), expected)
        << "one tempo per bpm of the ramp, unchanged tempos left out; the last step falls past the last bar";
}

TEST(ExportMetaEvents, DenominatorsAreWrittenAsPowersOfTwo)
{
    // Pairs of denominator and expected power. 3 is not a power of two and is written as 2, the
    // code for 4.
    const std::pair<int, int> cases[] = {{1, 0}, {2, 1}, {4, 2}, {8, 3}, {16, 4}, {32, 5}, {64, 6}, {128, 7}, {3, 2}};
    for (const auto& [denominator, code] : cases) {
        TestScore score(1, 1);
        score.timeSignature(0, 3, denominator);
        const tesk::Score built = score.build();
        PlaybackSequence sequence = tesk::buildPlaybackSequence(built, 0);
        tesk::midiExport::buildMetaEvents(sequence, built, true);
        ASSERT_EQ(sequence.metaEvents.size(), 1u);
        EXPECT_EQ(sequence.metaEvents[0].data[1], code) << denominator;
    }
}

TEST(ExportMetaEvents, AnOverfullBarIsFollowedByAShortBarThatPutsTheGridBack)
{
    // Bar 1 in 4/4 holds five quarter notes, bar 2 a whole note: 4/4 at 0, the fifth quarter as a bar of 1/4,
    // and 4/4 again where bar 2 starts.
    tesk::testing::TestScore score(1, 2);
    // Five quarters last 4800 ticks, 960 more than 4/4 holds, and that remainder becomes the 1/4
    // bar at 3840.
    score.beats(0, 0, 0, 4, 5).beats(0, 1, 0, 1, 1);
    const tesk::Score built = score.build();
    PlaybackSequence sequence = tesk::buildPlaybackSequence(built, 0);
    tesk::midiExport::buildMetaEvents(sequence, built, false);
    std::vector<std::tuple<std::int64_t, int, int>> signatures;
    // The shift turns the stored power back into a denominator, so the expected list reads as
    // ordinary signatures.
    for (const PlaybackMetaEvent& event : sequence.metaEvents)
        if (event.type == 0x58)
            signatures.emplace_back(event.tick, event.data.at(0), 1 << event.data.at(1));
    EXPECT_EQ(signatures, (std::vector<std::tuple<std::int64_t, int, int>>{{0, 4, 4}, {3840, 1, 4}, {4800, 4, 4}}));
}
