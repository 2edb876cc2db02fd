// The notes the panels show at a tick: current notes by start or by sounding, the highlighted set of each display
// mode, the capo, banjo and dead-note pitch rules, percussion, ticks outside the track and the keys a track reaches.
#include <gtest/gtest.h>

#include <set>

#include "panels/displayed_notes.h"
#include "tests/panels/panel_scores.h"

namespace {

using namespace tesk::testing;
using tesk::keyboard::ScaleTable;

// Bar 0 starts at 960, bar 1 at 4800, bar 2 at 8640 (each 3840 ticks long).
// Voice 0 of bar 0: E4 at 960, C4 at 1920, a rest at 2880, G2 at 3840; voice 1: B2 held from 960, D3 at 2880.
// Bar 1: a rest at 4800, G3 at 5760, A4 at 6720. Bar 2: D4 with a dead note on string 3, at 8640.
std::unique_ptr<tesk::Score> modeScore()
{
    // A quarter is 960 ticks, so four of them fill a bar of 3840. The two voices overlap on
    // purpose: the half note B2 lasts from 960 to 2880 and still sounds when C4 starts at 1920.
    ScoreBuilder builder;
    builder.bar()
        .beat(beat(duration(4), {note(1, 0)}))
        .beat(beat(duration(4), {note(2, 1)}))
        .beat(rest(duration(4)))
        .beat(beat(duration(4), {note(6, 3)}))
        .voice(1)
        .beat(beat(duration(2), {note(5, 2)}))
        .beat(beat(duration(2), {note(4, 2)}));
    builder.bar().beat(rest(duration(4))).beat(beat(duration(4), {note(3, 0)})).beat(beat(duration(2), {note(1, 5)}));
    // The dead note carries fret -1. Where a pitch is needed it counts as the open string, 55, but
    // as a fretboard position it does not exist.
    builder.bar().beat(beat(duration(1), {note(2, 3), typedNote(3, -1, 3)}));
    // The builder's document is shaped in place, so this has to happen before take() hands it
    // over.
    shapeTrack(builder.song()["tracks"][0], standardTuning);
    return std::make_unique<tesk::Score>(builder.take());
}

// A library with one scale, given as semitones above the root. Index 0 is its only valid index.
const ScaleTable majorOnly{{0, 2, 4, 5, 7, 9, 11}};

TEST(DisplayedNotes, EachModeShowsItsNotesAtTheTick)
{
    // The track below is a reference into this score, so the score has to outlive it.
    const auto score = modeScore();
    const tesk::Track& track = score->tracks.at(0);
    // Expected values are MIDI pitches, open string plus fret: string 5 at fret 2 is 45 + 2 = 47,
    // string 4 at fret 2 is 50 + 2 = 52. The range flag stands for playing. With it a note is
    // current while its duration covers the tick, so B2 counts at 1920 and 2000; without it only a
    // beat starting exactly at the tick counts. In mode 4 the highlight is whatever starts at the
    // nearest later onset of either voice: from 3840 that is the rest at 4800, so nothing is
    // highlighted and G3 at 5760 is not searched for.
    const struct {
        const char* name;
        std::int64_t tick;
        int mode;
        bool range;
        int transpose;
        std::set<int> current;
        std::set<int> highlighted;
    } cases[] = {
        {"beat start, both voices", 960, 1, false, 0, {64, 47}, {}},
        {"stopped: a held note of the other voice is not current", 1920, 1, false, 0, {60}, {}},
        {"playing: a held note of the other voice is current", 1920, 1, true, 0, {60, 47}, {}},
        {"playing between onsets", 2000, 1, true, 0, {60, 47}, {}},
        {"stopped between onsets", 2000, 1, false, 0, {}, {}},
        {"bar mode: every note of the bar", 960, 2, false, 0, {64, 47}, {64, 60, 43, 47, 52}},
        {"next mode inside the bar", 960, 4, false, 0, {64, 47}, {60}},
        {"next mode passes a rest of one voice to the other voice's onset", 1920, 4, false, 0, {60}, {52}},
        {"next mode: only a rest starts at the next onset", 3840, 4, false, 0, {43}, {}},
        {"next mode across a bar line", 6720, 4, false, 0, {69}, {62, 55}},
        {"next mode at the last onset of the track", 8640, 4, false, 0, {62, 55}, {}},
        {"dead note without a fret sounds the open string", 8640, 1, false, 0, {62, 55}, {}},
        {"transposition moves current and highlighted notes", 960, 2, false, 2, {66, 49}, {66, 62, 45, 49, 54}},
        {"unused mode 3 highlights nothing", 960, 3, false, 0, {64, 47}, {}},
        {"a tick past the end shows nothing", 12480, 2, false, 0, {}, {}},
        {"a tick before the first bar shows nothing", 0, 2, true, 0, {}, {}},
    };
    for (const auto& c : cases) {
        // The two zeros are the scale's root and its index in the library; modes 1 to 4 give the
        // same result whatever the library holds. A tick of 12480 is 8640 + 3840, the end of the
        // last bar, which already lies outside the track.
        const auto shown = tesk::keyboard::displayedNotes(track, c.tick, c.mode, 0, 0, c.range, c.transpose, majorOnly);
        EXPECT_EQ(shown.current, c.current) << c.name;
        EXPECT_EQ(shown.highlighted, c.highlighted) << c.name;
    }
}

TEST(DisplayedNotes, ScaleModeHighlightsEveryPitchOfTheScaleUntransposed)
{
    const auto score = modeScore();
    const tesk::Track& track = score->tracks.at(0);
    // Root 2 is D, and the transposition of 3 moves only the current notes: 64 becomes 67 and 47
    // becomes 50. The scale stays where it is.
    const auto dMajor = tesk::keyboard::displayedNotes(track, 960, 5, 2, 0, false, 3, majorOnly);
    EXPECT_EQ(dMajor.current, (std::set<int>{67, 50}));
    // D major's pitch classes 1, 2, 4, 6, 7 occur eleven times in 0..127, 9 and 11 ten times.
    EXPECT_EQ(dMajor.highlighted.size(), 75u);
    // A pitch belongs when its distance from the root, modulo 12, is in the scale: 62 gives 0 and
    // 121 gives 11. Pitch 1 lies below the root, so -1 has to wrap to 11 for it to count.
    for (const int in : {1, 2, 62, 66, 73, 121, 127})
        EXPECT_TRUE(dMajor.highlighted.contains(in)) << in;
    // 65 is 3 semitones above D, and 60 is 10 above a lower D; neither step is in a major scale.
    for (const int out : {0, 3, 60, 65, 72, 125})
        EXPECT_FALSE(dMajor.highlighted.contains(out)) << out;

    // The index is checked at both ends, and a tick outside the track empties even the scale,
    // which does not otherwise depend on the notes there.
    const struct {
        const char* name;
        int index;
        std::int64_t tick;
    } none[] = {{"no scale chosen", -1, 960}, {"an index past the library", 1, 960}, {"past the end", 0, 12480}};
    for (const auto& c : none)
        EXPECT_TRUE(tesk::keyboard::displayedNotes(track, c.tick, 5, 0, c.index, false, 0, majorOnly).highlighted.empty())
            << c.name;
    EXPECT_TRUE(tesk::keyboard::displayedNotes(track, 960, 5, 0, 0, false, 0, {}).highlighted.empty())
        << "an empty library";
    // Bit n stands for pitch class n. Major steps shifted up by 2 set bits 1, 2, 4, 6, 7, 9 and
    // 11, with the seventh wrapping from 13 to 1.
    EXPECT_EQ(tesk::keyboard::scaleMask(2, 0, majorOnly), 0b101011010110);
    EXPECT_EQ(tesk::keyboard::scaleMask(2, 0, {}), 0);
}

TEST(DisplayedNotes, CapoBanjoAndDrumNotesSoundAsPlaybackPlaysThem)
{
    // The builder starts with one track, so the loop brings the total to four, indexed 0 to 3.
    ScoreBuilder builder;
    for (int i = 0; i < 3; ++i)
        builder.track();
    builder.bar();
    builder.onTrack(0).beat(beat(duration(4), {note(6, 1), note(5, 7)}));
    builder.onTrack(1).beat(beat(duration(4), {note(5, 0), note(4, 3), note(3, 1)}));
    builder.onTrack(2).beat(beat(duration(4), {note(5, 0), note(4, 3)}));
    builder.onTrack(3).beat(beat(duration(4), {note(1, 38), note(2, 42)}));
    auto& tracks = builder.song()["tracks"];
    shapeTrack(tracks[0], standardTuning, 3);
    shapeTrack(tracks[1], banjoTuning, 2, true);
    shapeTrack(tracks[2], banjoTuning, 5, true);
    shapeTrack(tracks[3], standardTuning, 0, false, true);
    const tesk::Score score(builder.take());
    // A fretted note sounds the open string plus the larger of its fret and the capo, with frets
    // counted from the nut. With capo 2, string 4 at fret 3 gives 50 + 3 = 53, and string 3 at
    // fret 1 gives 55 + 2 = 57. The banjo's short string stays at 67 under capo 2 but rises to 72
    // under capo 5. On drums the stored value is the pitch itself and the string has no part in
    // it.
    const struct {
        const char* name;
        int track;
        std::set<int> current;
    } cases[] = {
        {"capo 3: fret 1 on the string tuned 40 sounds 43, fret 7 on 45 sounds 52", 0, {43, 52}},
        {"banjo capo 2: the short string ignores it, the others do not", 1, {67, 53, 57}},
        {"banjo capo 5: the short string takes it", 2, {72, 55}},
        {"drums: the note is the drum, never transposed", 3, {38, 42}},
    };
    // Mode 1 needs no scale, so an empty library is enough here.
    for (const auto& c : cases)
        EXPECT_EQ(tesk::keyboard::displayedNotes(score.tracks.at(c.track), 960, 1, 0, 0, false, 0, {}).current,
                  c.current)
            << c.name;
}

TEST(PlayableNotes, StringsFromTheirOpenPitchOrCapoUpToTheFretCount)
{
    ScoreBuilder builder;
    builder.track().track();
    builder.bar();
    auto& tracks = builder.song()["tracks"];
    shapeTrack(tracks[0], standardTuning);
    // Two strings are enough to show the capo and keep the expected sets short.
    shapeTrack(tracks[1], {64, 40}, 2);
    shapeTrack(tracks[2], standardTuning, 0, false, true);
    const tesk::Score score(builder.take());

    std::set<int> everyKey;
    for (int key = 0; key <= 127; ++key)
        everyKey.insert(key);
    // The six strings lie at most five semitones apart, so with 24 frets their ranges join without
    // a gap, from the open 40 up to 64 + 24 = 88.
    std::set<int> guitar;
    for (int key = 40; key <= 88; ++key)
        guitar.insert(key);
    // Each string reaches from the capo up to the fret count, and its lowest position stays even
    // when the count is below the capo. For the string tuned 40 with capo 2, three frets give 42
    // and 43, while zero frets still give 42.
    const struct {
        const char* name;
        int track;
        int frets;
        int transpose;
        std::set<int> expected;
    } cases[] = {
        {"standard six strings, 24 frets", 0, 24, 0, guitar},
        {"fret count 0: the open strings", 0, 0, 0, {40, 45, 50, 55, 59, 64}},
        {"negative fret count: the open strings", 0, -3, 0, {40, 45, 50, 55, 59, 64}},
        {"fret count 0 with capo 2: the capo positions", 1, 0, 0, {42, 66}},
        {"capo 2, one fret: still the capo positions", 1, 2, 0, {42, 66}},
        {"capo 2, three frets", 1, 3, 0, {42, 43, 66, 67}},
        {"transposition moves every key", 1, 0, -5, {37, 61}},
        {"a percussion track reaches every key", 2, 0, 0, everyKey},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::keyboard::playableNotes(score.tracks.at(c.track), c.frets, c.transpose), c.expected) << c.name;
    // The lowest key is 40 + 60 = 100. A fret count of 1000 would run far past the MIDI range,
    // which cuts the set off at 127.
    const auto high = tesk::keyboard::playableNotes(score.tracks.at(0), 1000, 60);
    EXPECT_EQ(*high.begin(), 100);
    EXPECT_EQ(*high.rbegin(), 127) << "keys above 127 are dropped";
}

TEST(FretboardNotes, PositionsAsWrittenAndNothingOnDrums)
{
    const auto score = modeScore();
    const tesk::Track& track = score->tracks.at(0);
    using Positions = std::set<tesk::keyboard::Position>;
    // Here the results are pairs of string and fret instead of pitches, so two places with the
    // same pitch would stay apart. The last flag before the library tells whether the track can be
    // heard.
    const auto stopped = tesk::keyboard::fretboardNotes(track, 960, 2, 0, 0, false, true, majorOnly);
    EXPECT_EQ(stopped.current, (Positions{{1, 0}, {5, 2}}));
    EXPECT_EQ(stopped.highlighted, (Positions{{1, 0}, {2, 1}, {6, 3}, {5, 2}, {4, 2}}));
    EXPECT_TRUE(stopped.scale.empty());

    // At 2000 nothing starts, but C4 and the held B2 are sounding. The next onset is 2880, where
    // voice 1 has D3 on string 4 at fret 2.
    const auto playing = tesk::keyboard::fretboardNotes(track, 2000, 4, 0, 0, true, true, majorOnly);
    EXPECT_EQ(playing.current, (Positions{{2, 1}, {5, 2}}));
    EXPECT_EQ(playing.highlighted, (Positions{{4, 2}}));

    const auto muted = tesk::keyboard::fretboardNotes(track, 2000, 4, 0, 0, true, false, majorOnly);
    EXPECT_TRUE(muted.current.empty()) << "an inaudible track shows no current positions";
    EXPECT_EQ(muted.highlighted, (Positions{{4, 2}}));

    // The scale comes back as pitches, because one pitch can lie on several strings. C major also
    // has 75 of them: five classes occurring eleven times and two occurring ten times.
    const auto scale = tesk::keyboard::fretboardNotes(track, 8640, 5, 0, 0, false, true, majorOnly);
    EXPECT_EQ(scale.current, (Positions{{2, 3}})) << "the dead note without a fret has no position";
    EXPECT_EQ(scale.scale.size(), 75u);

    ScoreBuilder drums;
    drums.bar().beat(beat(duration(4), {note(1, 38)}));
    shapeTrack(drums.song()["tracks"][0], standardTuning, 0, false, true);
    const tesk::Score drumScore(drums.take());
    // Mode 5 with a valid scale would fill the scale set on a stringed track; percussion leaves
    // even that one empty.
    const auto none = tesk::keyboard::fretboardNotes(drumScore.tracks.at(0), 960, 5, 0, 0, false, true, majorOnly);
    EXPECT_TRUE(none.current.empty() && none.highlighted.empty() && none.scale.empty());
}

}
