/*
 * Checks how marks on single beats, such as vibrato, palm mute, octave shifts and let ring, are
 * gathered into horizontal runs. The tests turn beats into columns with an x and a right limit,
 * then compare the runs found, or their count or end, with expected values. An expected run lists
 * its first column, last column, start x and end x. Columns and vibrato flags refer to beats by
 * address, so the beats must stay alive and in place while either is used.
 */
#include "view/effect_runs.h"
#include "view/effect_lines.h"

#include "view_score_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesk::testing {
namespace {

using engraving::EffectColumn;
using engraving::EffectRun;

Note withVibrato(Note note)
{
    note.vibrato = true;
    return note;
}

Note palmMuted(Note note)
{
    note.palmMute = true;
    return note;
}

// Columns 40 apart starting at x = 100 over the beats of a built track's bars, each reaching to 300 (the bar end).
std::vector<EffectColumn> columnsOf(const Track& track)
{
    std::vector<EffectColumn> columns;
    double x = 100;
    for (const Measure& bar : track.measures)
        for (const Beat& beat : bar.beats) {
            // The position runs on over bar lines instead of starting again: after a bar of three
            // beats, the first beat of the next bar is column 3 at x 220.
            columns.push_back({&beat, x, 300});
            x += 40;
        }
    return columns;
}

// A run that stops before the last column ends 4 short of the column after it, so a run on column
// 0 alone ends at 140 - 4 = 136. A run that includes the last column reaches that column's limit
// of 300.
TEST(EffectRuns, VibratoRunsFollowTiesAndStopAtGapsOrUntiedNotes)
{
    struct Case {
        std::string name;
        std::vector<Beat> beats;
        std::vector<EffectRun> noteRuns;
    };
    const std::vector<Case> cases = {
        {"a vibrato tied over three beats is one run reaching to the bar end",
         {played(4, {withVibrato(tab(2, 5))}), played(4, {tied(tab(2, 5))}), played(4, {tied(tab(2, 5))})},
         {{0, 2, 100, 300}}},
        {"two separate vibrato notes are two runs, the first ending 4 before the next column",
         {played(4, {withVibrato(tab(2, 5))}), played(4, {withVibrato(tab(2, 7))})},
         {{0, 0, 100, 136}, {1, 1, 140, 300}}},
        {"a tied note on another string does not carry the line on",
         {played(4, {withVibrato(tab(2, 5))}), played(4, {tied(tab(3, 5))})},
         {{0, 0, 100, 136}}},
        {"a rest ends the vibrato",
         {played(4, {withVibrato(tab(2, 5))}), rested(4), played(4, {tied(tab(2, 5))})},
         {{0, 0, 100, 136}}},
        {"a tie struck again at another fret ends the run before it",
         {played(4, {withVibrato(tab(2, 5))}), played(4, {tied(tab(2, 7))})},
         {{0, 0, 100, 136}}},
        {"a struck tie with a vibrato of its own starts a run of its own, as an untied note does",
         {played(4, {withVibrato(tab(2, 5))}), played(4, {withVibrato(tied(tab(2, 7)))}), played(4, {tied(tab(2, 7))})},
         {{0, 0, 100, 136}, {1, 2, 140, 300}}},
        {"no vibrato, no run", {played(4, {tab(2, 5)}), played(4, {tied(tab(2, 5))})}, {}},
    };
    for (const Case& c : cases) {
        TrackBuilder builder;
        builder.bar(4, 4);
        for (const Beat& beat : c.beats)
            builder.beat(beat);
        const Track track = builder.build();
        // The struck ties are worked out once and handed to both the flag pass and the run pass,
        // so both judge the same ties as struck again.
        const StruckTies struck = struckTies(track);
        const engraving::VibratoFlags flags = engraving::vibratoContinuation(track, struck);
        const auto flagsOf = [&](const Beat& beat) -> std::uint16_t {
            // A beat without an entry counts as having no flags. That lets the cases hold rests
            // and plain notes without relying on an entry for each beat.
            const auto found = flags.find(&beat);
            return found != flags.end() ? found->second : 0;
        };
        const auto columns = columnsOf(track);
        EXPECT_EQ(engraving::vibratoRuns(columns, flagsOf, engraving::noteVibratoFlag, struck), c.noteRuns) << c.name;
        // The vibrato here is set on notes, so asking for the beat flag must find nothing. This
        // keeps the two kinds of vibrato from being mixed up.
        EXPECT_TRUE(engraving::vibratoRuns(columns, flagsOf, engraving::beatVibratoFlag, struck).empty()) << c.name;
    }
}

// Each bar holds a single quarter, so the tie has to carry the vibrato from column 0 at x 100 into
// column 1 at x 140, and the one run reaches 300.
TEST(EffectRuns, VibratoRunCrossesTheBarLineOfATie)
{
    TrackBuilder builder;
    builder.bar(1, 4).beat(played(4, {withVibrato(tab(1, 3))}));
    builder.bar(1, 4).beat(played(4, {tied(tab(1, 3))}));
    const Track track = builder.build();
    const StruckTies struck = struckTies(track);
    const auto flags = engraving::vibratoContinuation(track, struck);
    const auto columns = columnsOf(track);
    // at() throws for a beat that has no entry, so unlike the lookup in the test above this one
    // also requires flags for both beats.
    const auto runs = engraving::vibratoRuns(
        columns, [&](const Beat& beat) { return flags.at(&beat); }, engraving::noteVibratoFlag, struck);
    EXPECT_EQ(runs, (std::vector<EffectRun>{{0, 1, 100, 300}}));
}

// The column's limit of 150 lies left of its own x of 200, which would give a run of negative
// length. The end is held at one unit past the start instead, 200 + 1 = 201.
TEST(EffectRuns, VibratoRunIsAtLeastOneUnitLong)
{
    Beat beat = played(4, {tab(1, 0)});
    beat.start = 960;
    beat.ticks = 960;
    const std::vector<EffectColumn> columns{{&beat, 200, 150}};
    const auto runs = engraving::vibratoRuns(columns, [](const Beat&) { return engraving::noteVibratoFlag; },
                                             engraving::noteVibratoFlag, {});
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].endX, 201);
}

// Neighbouring beats join only while their key stays equal. Two beats with octave 1 followed by
// one with octave 2 give a run from 100 to 180 - 4 = 176 and a second from 180 to 300. A beat
// without the mark belongs to no run, which is why the let-ring case starts at column 1.
TEST(EffectRuns, KeyedRunsNeedTheSameKeyWithoutAGap)
{
    Beat octave8 = played(4, {tab(1, 0)});
    octave8.octave = 1;
    // Copied from the other beat, so that the octave is the only difference that can split the
    // run.
    Beat octave15 = octave8;
    octave15.octave = 2;
    struct Case {
        std::string name;
        std::vector<Beat> beats;
        int (*keyOf)(const Beat&);
        std::vector<EffectRun> runs;
    };
    const std::vector<Case> cases = {
        {"palm mute over three beats",
         {played(8, {palmMuted(tab(6, 0))}), played(8, {palmMuted(tab(6, 0))}), played(8, {palmMuted(tab(6, 0))})},
         engraving::palmMuteKey,
         {{0, 2, 100, 300}}},
        {"an unmuted beat splits the palm mute",
         {played(8, {palmMuted(tab(6, 0))}), played(8, {tab(6, 0)}), played(8, {palmMuted(tab(6, 0))})},
         engraving::palmMuteKey,
         {{0, 0, 100, 136}, {2, 2, 180, 300}}},
        {"8va then 15ma are two ottava runs", {octave8, octave8, octave15}, engraving::octaveKind,
         {{0, 1, 100, 176}, {2, 2, 180, 300}}},
        {"let ring on any note of the beat", {played(4, {tab(1, 0)}), [] {
             Note note = tab(2, 1);
             note.letRing = true;
             return played(4, {tab(1, 0), note});
         }()},
         engraving::letRingKey,
         {{1, 1, 140, 300}}},
    };
    for (const Case& c : cases) {
        TrackBuilder builder;
        builder.bar(4, 4);
        for (const Beat& beat : c.beats)
            builder.beat(beat);
        const Track track = builder.build();
        EXPECT_EQ(engraving::keyedRuns(columnsOf(track), c.keyOf), c.runs) << c.name;
    }
}

// The first beat ends at 960 + 960 = 1920 and the next starts at 2880. The columns are neighbours
// with the same key, so only the gap in time can separate them.
TEST(EffectRuns, KeyedRunBreaksWhereABeatStartsAfterThePreviousEnds)
{
    Beat first = played(4, {palmMuted(tab(6, 0))});
    first.start = 960;
    first.ticks = 960;
    Beat later = first;
    later.start = 2880; // a beat of silence in between
    const std::vector<EffectColumn> columns{{&first, 100, 300}, {&later, 180, 300}};
    EXPECT_EQ(engraving::keyedRuns(columns, engraving::palmMuteKey).size(), 2u);
}

// A let-ring line ends 8 short of the next column, not 4 as the keyed runs do. In the first case
// the phrase covers columns 1 to 3, and with the next column at 260 it ends at 252. A phrase on
// the last column still reaches 300.
TEST(EffectRuns, LetRingIsOneLineOverANoteRunThatRings)
{
    Note ring = tab(3, 2);
    ring.letRing = true;
    const Beat ringing = played(4, {ring});
    const Beat plain = played(8, {tab(1, 0)});
    struct Case {
        std::string name;
        std::vector<std::vector<Beat>> bars;
        std::vector<EffectRun> runs;
    };
    // Columns stand 40 apart from x 100; the last reaches to 300.
    const std::vector<Case> cases = {
        {"let-ring notes one after the other over a bar line are one phrase",
         {{plain, ringing, ringing}, {ringing, plain}}, {{1, 3, 140, 252}}},
        {"notes that do not ring break the phrase: the line never runs over them",
         {{ringing, plain, plain, ringing, plain, plain}, {ringing, plain, plain}},
         {{0, 0, 100, 132}, {3, 3, 220, 252}, {6, 6, 340, 372}}},
        {"a rest ends the phrase", {{ringing, plain, rested(4), ringing}}, {{0, 0, 100, 132}, {3, 3, 220, 300}}},
        {"a bar without let ring ends it", {{ringing, plain}, {plain, plain}, {ringing}},
         {{0, 0, 100, 132}, {4, 4, 260, 300}}},
        {"notes after the last let-ring note are left out", {{plain, ringing, ringing, plain, plain}},
         {{1, 2, 140, 212}}},
    };
    for (const Case& c : cases) {
        TrackBuilder builder;
        for (const auto& bar : c.bars) {
            builder.bar(4, 4);
            for (const Beat& beat : bar)
                builder.beat(beat);
        }
        const Track track = builder.build();
        // Holds the bar index of each column. The loops walk bars and then beats in the same order
        // as columnsOf, so entry i belongs to column i: bars of three and two beats give 0, 0, 0,
        // 1, 1.
        std::vector<int> barOf;
        for (std::size_t b = 0; b < track.measures.size(); ++b)
            for (std::size_t i = 0; i < track.measures[b].beats.size(); ++i)
                barOf.push_back(static_cast<int>(b));
        EXPECT_EQ(engraving::letRingRuns(columnsOf(track), barOf), c.runs) << c.name;
    }
}

}
}
