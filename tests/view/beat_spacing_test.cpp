// Natural spacing of a bar: nominal positions over both voices, collision room, extra room for marks and
// lyrics, chord diagrams, tuplet runs and the per-bar cache.
#include "gui_test_main.h"
#include "view_score_builder.h"

#include "view/beat_spacing.h"
#include "view/glyph_shapes.h"
#include "view/music_glyphs.h"
#include "view/music_outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace tesk::engraving {
namespace {

using testing::played;
using testing::rested;
using testing::tab;
using testing::TrackBuilder;

constexpr double quarterWidth = 1.4 * 20.075;  // spacing 100: k = 1.4, unit of a quarter-note bar
constexpr double eighthWidth = 1.4 * 14.454;

// The defaults stand for tablature alone at spacing 100. A cursor and lyrics are added by the
// tests as pointers to their own locals, which must live until the spacing is done.
SpacingInputs inputs(int spacing = 100, int progressive = 100, bool notation = false)
{
    SpacingInputs result;
    result.notation = notation;
    result.musicFont = testing::musicFamily();
    result.spacing = spacing;
    result.progressive = progressive;
    return result;
}

// Positions by tick offset from the bar start.
std::map<int, double> offsets(const BarSpacing& spacing, int barStart)
{
    std::map<int, double> result;
    for (const auto& [tick, x] : spacing.positions)
        result[tick - barStart] = x;
    return result;
}

void expectPositions(const std::map<int, double>& actual, const std::map<int, double>& expected, const char* name)
{
    // Comparing the sizes first makes a surplus position fail too. A failed assertion leaves this
    // helper but not the test that called it.
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (const auto& [tick, x] : expected) {
        ASSERT_TRUE(actual.count(tick)) << name << ": no position at offset " << tick;
        EXPECT_NEAR(actual.at(tick), x, 1e-6) << name << ": offset " << tick;
    }
}

// A beat's width is the base width times its length, in units of the shortest note, raised to an
// exponent: 0.5 at progressive 0, 0.425 at 100 and 0.35 from 200 on. The content width is the last
// position plus the width of the beat that stands there.
TEST(BeatSpacing, NominalPositionsFollowThePowerLawOfTheDurations)
{
    const double w = quarterWidth;
    const double b = 1.4 * 12.045;
    struct Case {
        const char* name;
        std::function<Track()> make;
        int progressive;
        std::map<int, double> positions;
        double contentWidth;
    };
    const Case cases[] = {
        {"four quarters are equally spaced", [] { return TrackBuilder().bar().beats(4, played(4, {tab(1, 0)})).build(); },
         100, {{0, 0}, {960, w}, {1920, 2 * w}, {2880, 3 * w}}, 4 * w},
        {"at progressive 0 a half note is the square root of two quarters",
         [] { return TrackBuilder().bar().beat(played(2, {tab(1, 0)})).beats(2, played(4, {tab(1, 0)})).build(); },
         0, {{0, 0}, {1920, w * std::sqrt(2.0)}, {2880, w * std::sqrt(2.0) + w}}, w * std::sqrt(2.0) + 2 * w},
        {"at progressive 200 and more the exponent is 0.35",
         [] { return TrackBuilder().bar().beat(played(2, {tab(1, 0)})).beats(2, played(4, {tab(1, 0)})).build(); },
         250, {{0, 0}, {1920, w * std::pow(2.0, 0.35)}, {2880, w * std::pow(2.0, 0.35) + w}},
         w * std::pow(2.0, 0.35) + 2 * w},
        {"a second voice with more beats of the same length leads; a beat between its positions is interpolated",
         [] {
             TrackBuilder b;
             // These beats start at 0, 1440 and 2880, while the other voice has four quarters. The
             // shortest note is a quarter in both, so the number of beats decides which voice
             // leads. 1440 lies halfway between 960 and 1920, hence 1.5 * w.
             b.bar().beats(2, testing::dotted(played(4, {tab(1, 0)}))).beat(played(4, {tab(1, 0)}));
             b.voice(1).beats(4, played(4, {tab(6, 0)}));
             return b.build();
         },
         100, {{0, 0}, {960, w}, {1440, 1.5 * w}, {1920, 2 * w}, {2880, 3 * w}}, 4 * w},
        {"a shorter note in the second voice makes it lead",
         [] {
             TrackBuilder b;
             b.bar().beats(2, played(2, {tab(1, 0)}));
             // These beats start at 0, 240 and 480. The half at 1920 is 1440 of the 3360 ticks
             // from 480 to the bar end, so it gets that share of the dotted eighth's width, 3
             // sixteenths to the power 0.425. Its own length of 8 sixteenths then gives the room
             // after it.
             b.voice(1).beats(2, played(16, {tab(6, 0)})).beat(testing::dotted(played(8, {tab(6, 0)})));
             return b.build();
         },
         100,
         // sixteenths: unit 12.045, base b = 16.863; the half at 1920 lies between the last sixteenth-voice
         // position (480) and the bar end (3840, where the leading voice ends)
         {{0, 0}, {240, b}, {480, 2 * b}, {1920, 2 * b + 1440.0 / 3360 * b * std::pow(3.0, 0.425)}},
         2 * b + 1440.0 / 3360 * b * std::pow(3.0, 0.425) + b * std::pow(8.0, 0.425)},
        {"an empty bar has one position at its start", [] { return TrackBuilder().bar().build(); }, 100, {{0, 0}}, w},
    };
    for (const Case& c : cases) {
        const Track track = c.make();
        // This is the spacing before collisions, marks and the trimming of the end, so the
        // expected values are the bare formula.
        const BarSpacing spacing = nominalSpacing(track, 0, inputs(100, c.progressive));
        expectPositions(offsets(spacing, track.measures[0].start), c.positions, c.name);
        EXPECT_NEAR(spacing.contentWidth, c.contentWidth, 1e-6) << c.name;
    }
}

TEST(BeatSpacing, AppendCursorJoinsItsBarAsARest)
{
    const Track track = TrackBuilder().bar().beats(3, played(4, {tab(1, 0)})).bar().build();
    SpacingInputs in = inputs();
    // The three quarters end at 2880, where the cursor stands for another 960 ticks. The bar is
    // then spaced exactly like four quarters.
    const AppendCursor cursor{0, track.measures[0].start + 2880, 960, 2};
    in.appendCursor = &cursor;
    in.appendBar = 0;
    const BarSpacing spacing = nominalSpacing(track, 0, in);
    expectPositions(offsets(spacing, track.measures[0].start),
                    {{0, 0}, {960, quarterWidth}, {1920, 2 * quarterWidth}, {2880, 3 * quarterWidth}}, "cursor bar");
    // The same inputs are used for the second bar, which is empty and keeps the single position at
    // its start.
    EXPECT_EQ(nominalSpacing(track, 1, in).positions.size(), 1u) << "the cursor belongs to its own bar only";
}

TEST(BeatSpacing, FourQuartersKeepTheirPositionsAndTrimTheTrailingRoom)
{
    const Track track = TrackBuilder().bar().beats(4, played(4, {tab(1, 0)})).build();
    const BarSpacing spacing = spaceBar(track, 0, inputs());
    // In numbers, w is 28.105, which is 19.105 more than 9. Half of that is taken off, so about
    // 18.55 is left after the last quarter instead of 28.105.
    const double w = quarterWidth;
    expectPositions(offsets(spacing, track.measures[0].start), {{0, 0}, {960, w}, {1920, 2 * w}, {2880, 3 * w}},
                    "four quarters");
    // tail = trail (w) less half of what exceeds r = 7 + 2
    EXPECT_NEAR(spacing.contentWidth, 3 * w + w - (w - 9) / 2, 1e-6);
}

// The gap between two eighths at progressive 0, where only the default extents push them apart.
double eighthGap(const std::function<void(Beat& first, Beat& second)>& change, bool notation = false)
{
    TrackBuilder b;
    b.bar().beats(2, played(8, {tab(1, 0)}));
    Track track = b.build();
    // The change is made after the track is built, so it alters how much room the beats need but
    // not their start ticks, which stay 480 apart.
    change(track.measures[0].beats[0], track.measures[0].beats[1]);
    const BarSpacing spacing = spaceBar(track, 0, inputs(100, 0, notation));
    const int start = track.measures[0].start;
    return spacing.positions.at(start + 480) - spacing.positions.at(start);
}

// The gap is the larger of the nominal width and the sum of the pad, the right extent of the first
// beat and the left extent of the second. An eighth is 20.24 wide by its duration and plain notes
// need 22.05, so here the collision room decides from the first case on.
TEST(BeatSpacing, CollisionRoomFollowsFretsStrokesAndGraceNotes)
{
    // pad at spacing 100 is 0.75 + 15.75 * 0.4 = 7.05; default extents right 7, left -8.
    struct Case {
        const char* name;
        std::function<void(Beat&, Beat&)> change;
        double gap;
    };
    const Case cases[] = {
        {"plain notes", [](Beat&, Beat&) {}, 7.05 + 7 + 8},
        {"a two-digit fret needs 9 to its right", [](Beat& a, Beat&) { a.notes[0].fret = 12; }, 7.05 + 9 + 8},
        {"a grace note needs 19 to its left", [](Beat&, Beat& b) { b.notes[0].grace = GraceEffect{}; },
         7.05 + 7 + 19},
        {"a brush stroke needs 10.5 to its left", [](Beat&, Beat& b) { b.strokeDirection = 1; }, 7.05 + 7 + 10.5},
        {"a pick stroke needs 15 on its left", [](Beat&, Beat& b) { b.pickStroke = 1; }, 7.05 + 7 + 15},
        {"a pick stroke needs 15 on its right", [](Beat& a, Beat&) { a.pickStroke = 1; }, 7.05 + 15 + 8},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(eighthGap(c.change), std::max(eighthWidth, c.gap), 1e-6) << c.name;
}

// Grace notes stand left of every head of their chord: where a second is written left of a down stem, their room
// grows by that head's width.
TEST(BeatSpacing, GraceNotesKeepRoomLeftOfASecondDisplacedLeftOfItsStem)
{
    // The width is measured in the font that the spacing uses, because the added room depends on
    // that glyph and not on a fixed number.
    const double head = centredGlyph(testing::musicFamily(), 'B', headSize).box.width();
    // The note is taken by value, so the chord gets a graced copy and the same call can be used
    // for either note.
    const auto graced = [](Note note) {
        note.grace = GraceEffect{note.fret + 2, 95, 32, 0, false, false};
        return note;
    };
    // D4 and C4 sound, written D5 and C5 over the middle line: the stem points down and C5 stands left of it.
    // A3 and G3, written A4 and G4 under the middle line: the stem points up and G4 stands right of it.
    struct Case {
        const char* name;
        std::vector<Note> chord;
        bool notation;
        double gap;
    };
    // The first two cases differ in which note carries the grace and expect the same room, so the
    // extent belongs to the chord and not to the graced note. The others add nothing: a head
    // displaced to the right, a lone note, and tablature, where no heads are written.
    const Case cases[] = {
        {"grace on the lower note of a high second", {tab(2, 3), graced(tab(3, 5))}, true, 7.05 + 7 + 19 + head},
        {"grace on the upper note of a high second", {graced(tab(2, 3)), tab(3, 5)}, true, 7.05 + 7 + 19 + head},
        {"a low second displaced right of its up stem", {tab(4, 7), graced(tab(3, 0))}, true, 7.05 + 7 + 19},
        {"a grace before a lone note", {graced(tab(3, 5))}, true, 7.05 + 7 + 19},
        {"tablature alone", {tab(2, 3), graced(tab(3, 5))}, false, 7.05 + 7 + 19},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(eighthGap([&](Beat&, Beat& b) { b.notes = c.chord; }, c.notation), std::max(eighthWidth, c.gap),
                    1e-6)
            << c.name;

    // On a bar's first beat the chord moves right by as much instead, and the clef, key and time signature, which
    // stand a fixed room before the content, keep clear of its graces.
    for (const Case& c : cases) {
        Track track = TrackBuilder().bar().beats(2, played(8, {tab(1, 0)})).build();
        Track plain = track;
        track.measures[0].beats[0].notes = c.chord;
        plain.measures[0].beats[0].notes = c.chord;
        // The second track keeps the chord and loses its graces, so a difference in where the
        // content starts could come from the graces alone.
        for (Note& note : plain.measures[0].beats[0].notes)
            note.grace.reset();
        const BarSpacing spacing = spaceBar(track, 0, inputs(100, 0, c.notation));
        const int start = track.measures[0].start;
        // Taking off the usual 7.05 + 7 + 19 leaves what the displaced head added. That is one
        // head width in the first two cases and 0 in the others, so only there does the first beat
        // move away from 0.
        EXPECT_NEAR(spacing.positions.at(start), c.gap - (7.05 + 7 + 19), 1e-6) << c.name;
        EXPECT_EQ(spacing.contentStart, spaceBar(plain, 0, inputs(100, 0, c.notation)).contentStart) << c.name;
    }
}

TEST(BeatSpacing, AccidentalsPushTheirBeatAwayOnlyWhenTheyAreShown)
{
    const QString family = testing::musicFamily();
    // String 2 (B3): fret 1 is C4, fret 2 is C#4.
    const Track track = TrackBuilder()
                            .bar()
                            .beat(played(8, {tab(2, 1)}))
                            .beat(played(8, {tab(2, 2)}))
                            .beat(played(8, {tab(2, 2)}))
                            .beat(played(8, {testing::tied(tab(2, 1))}))
                            .build();
    const double head = centredGlyph(family, 'B', headSize).box.left();
    const double sharp = musicOutline(family, "D", noteAccidentalSize).boundingRect().width();
    // The sharp stands 1.5 left of the head's left edge. That edge is negative because the glyph
    // is centred on its beat.
    const double sharpLeft = std::min(head, 0.0) - 1.5 - sharp;

    const BarSpacing shown = spaceBar(track, 0, inputs(100, 0, true));
    const int s = track.measures[0].start;
    const auto& x = shown.positions;
    // The left extent is whichever reaches further, the default -8 or the sharp. Subtracting the
    // smaller of the two negative numbers adds the larger room.
    EXPECT_NEAR(x.at(s + 480) - x.at(s), std::max(eighthWidth, 7.05 + 7 - std::min(-8.0, sharpLeft)), 1e-6)
        << "the sharp of C#4";
    EXPECT_NEAR(x.at(s + 960) - x.at(s + 480), std::max(eighthWidth, 22.05), 1e-6)
        << "the sharp is still in force";
    // C4 after C#4 in the same bar would call for a natural. The tie suppresses it, so the gap
    // falls back to the plain 7.05 + 7 + 8 = 22.05.
    EXPECT_NEAR(x.at(s + 1440) - x.at(s + 960), std::max(eighthWidth, 22.05), 1e-6)
        << "a tied note shows no natural";

    // The same bar without notation has no accidentals to make room for, so its first gap is the
    // plain one as well.
    const BarSpacing hidden = spaceBar(track, 0, inputs(100, 0, false));
    EXPECT_NEAR(hidden.positions.at(s + 480) - hidden.positions.at(s), std::max(eighthWidth, 22.05), 1e-6)
        << "tablature alone";
}

TEST(BeatSpacing, MarksAndLyricsAddRoomAfterTheirPosition)
{
    struct Case {
        const char* name;
        std::function<void(Beat&)> change;
        double added;
    };
    // The values are added to the gap after the beat and do not compete with it as a minimum.
    // Where a beat has both a bend and a trill, 25 and 22 give 25 and not 47. The last case also
    // shows that a bend of a single point counts.
    const Case cases[] = {
        {"bend", [](Beat& b) { b.notes[0].bend = {BendPoint{0, 0}, BendPoint{60, 4}}; }, 25},
        {"tremolo bar", [](Beat& b) { b.tremoloBar = {BendPoint{0, 0}, BendPoint{60, -4}}; }, 25},
        {"trill", [](Beat& b) { b.notes[0].trillFret = 2; }, 22},
        {"harmonic", [](Beat& b) { b.notes[0].harmonicType = 1; }, 8},
        {"wah value", [](Beat& b) { b.wahValue = 50; }, 12},
        {"wah shown", [](Beat& b) { b.wahDisplay = true; }, 60},
        {"wah closed", [](Beat& b) { b.wahValue = -2; }, 60},
        {"bend and trill take the larger", [](Beat& b) {
             b.notes[0].trillFret = 2;
             b.notes[0].bend = {BendPoint{0, 2}};
         }, 25},
    };
    const Track plain = TrackBuilder().bar().beats(4, played(4, {tab(1, 0)})).build();
    const BarSpacing before = spaceBar(plain, 0, inputs(100, 0));
    const int s = plain.measures[0].start;
    for (const Case& c : cases) {
        Track track = plain;
        // The mark is put on the second quarter, so the position at 960 must stay and everything
        // after it, the end of the bar included, must move by the same amount.
        c.change(track.measures[0].beats[1]);
        const BarSpacing after = spaceBar(track, 0, inputs(100, 0));
        EXPECT_NEAR(after.positions.at(s + 960), before.positions.at(s + 960), 1e-6) << c.name;
        EXPECT_NEAR(after.positions.at(s + 1920), before.positions.at(s + 1920) + c.added, 1e-6) << c.name;
        EXPECT_NEAR(after.contentWidth, before.contentWidth + c.added, 1e-6) << c.name;
    }

    // Widths are keyed by the absolute tick of the beat, not by its offset in the bar.
    std::map<int, double> lyrics{{s, 40.0}};
    SpacingInputs in = inputs(100, 0);
    in.lyricWidths = &lyrics;
    const BarSpacing sung = spaceBar(plain, 0, in);
    // Unlike the marks, a syllable sets a minimum: 40 + 6 = 46 replaces the quarter's 28.105, and
    // the rest of the bar moves by the difference.
    EXPECT_NEAR(sung.positions.at(s + 960), 46, 1e-6) << "a syllable 40 wide needs 6 more before the next beat";
    EXPECT_NEAR(sung.contentWidth, before.contentWidth + 46 - quarterWidth, 1e-6);
}

TEST(BeatSpacing, InScoreChordDiagramsKeepTheirWidthApart)
{
    Track track = TrackBuilder().bar().beats(4, played(8, {tab(1, 0)})).build();
    // Two neighbouring beats carry a chord. The first diagram has none before it and stays in
    // place, and the plain beat after the second is not pushed further away.
    for (int i : {1, 2})
        track.measures[0].beats[static_cast<std::size_t>(i)].chord = Json{{"newFormat", true}};
    SpacingInputs in = inputs(100, 0);
    const BarSpacing without = spaceBar(track, 0, in);
    in.inScoreDiagrams = true;
    const BarSpacing with = spaceBar(track, 0, in);
    const int s = track.measures[0].start;
    // This comes to about 44.35, against a gap of 22.05 without diagrams. The later beats and the
    // end of the bar therefore move by about 22.3.
    const double diagram = 16 + 5 * 1.25 * 1.2 * 3.7795275590551185;
    EXPECT_NEAR(with.positions.at(s + 480), without.positions.at(s + 480), 1e-6);
    EXPECT_NEAR(with.positions.at(s + 960) - with.positions.at(s + 480), diagram, 1e-6);
    const double pushed = diagram - (without.positions.at(s + 960) - without.positions.at(s + 480));
    EXPECT_NEAR(with.positions.at(s + 1440), without.positions.at(s + 1440) + pushed, 1e-6);
    EXPECT_NEAR(with.contentWidth, without.contentWidth + pushed, 1e-6);
}

TEST(BeatSpacing, TupletRunsAreSpacedEvenlyAtTheirWidestGap)
{
    struct Case {
        const char* name;
        std::map<int, double> positions;
        std::set<std::pair<int, int>> tuplets;
        std::map<int, double> expected;
        double grown;
    };
    // Each pair is the start tick of a tuplet beat and its length.
    const std::set<std::pair<int, int>> fives{{0, 192}, {192, 192}, {384, 192}, {576, 192}, {768, 192}};
    // In the first case the gaps are 10, 15, 5, 10 and 10, so each becomes 15 and the run takes 75
    // instead of 50. What follows moves by 25. In the second, the two gaps of 192 ticks become 20
    // each, while the gap of 216 ticks is a run of its own and keeps its 10.
    const Case cases[] = {
        {"five-tuplet sixteenths and the beat after them",
         {{0, 0}, {192, 10}, {384, 25}, {576, 30}, {768, 40}, {960, 50}, {1440, 60}}, fives,
         {{0, 0}, {192, 15}, {384, 30}, {576, 45}, {768, 60}, {960, 75}, {1440, 85}}, 25},
        {"a run stops at a gap of another length",
         {{0, 0}, {192, 10}, {384, 30}, {600, 40}, {792, 50}}, {{0, 192}, {192, 192}, {384, 216}},
         {{0, 0}, {192, 20}, {384, 40}, {600, 50}, {792, 60}}, 10},
        {"no tuplets change nothing", {{0, 0}, {192, 10}, {384, 30}}, {}, {{0, 0}, {192, 10}, {384, 30}}, 0},
    };
    for (const Case& c : cases) {
        // The function changes the positions and the end in place, so it works on a copy of the
        // case.
        std::map<int, double> positions = c.positions;
        double end = 100;
        equalizeTupletSpacing(positions, end, c.tuplets);
        expectPositions(positions, c.expected, c.name);
        EXPECT_NEAR(end, 100 + c.grown, 1e-9) << c.name;
    }
}

TEST(BeatSpacing, TupletBeatsOfABarAreEvenedAndDottedOnesRecorded)
{
    TrackBuilder b;
    b.bar().beats(3, testing::tuplet(played(8, {tab(1, 0)}), 3, 2));
    // The dotted beat starts at 960 and lasts 720 * 2 / 3 = 480 ticks, against 320 for the others.
    // It closes the even run as the position after it and is recorded by start tick and length.
    b.beat(testing::tuplet(testing::dotted(played(8, {tab(1, 12)})), 3, 2));
    const Track track = b.build();
    const BarSpacing spacing = spaceBar(track, 0, inputs());
    const int s = track.measures[0].start;
    const auto& x = spacing.positions;
    EXPECT_NEAR(x.at(s + 320) - x.at(s), x.at(s + 640) - x.at(s + 320), 1e-6);
    EXPECT_NEAR(x.at(s + 640) - x.at(s + 320), x.at(s + 960) - x.at(s + 640), 1e-6);
    ASSERT_EQ(spacing.dottedTuplets.size(), 1u);
    EXPECT_EQ(spacing.dottedTuplets[0], std::make_pair(s + 960, 480));
}

TEST(BeatSpacing, HigherProgressiveScalingPacksShortNotesTighter)
{
    const Track track = TrackBuilder().bar().beats(16, played(16, {tab(1, 3)})).build();
    // The start value is larger than any width here, so the first round passes and each later one
    // is compared with the round before.
    double previous = 1e9;
    for (int progressive : {0, 100, 300}) {
        const BarSpacing spacing = spaceBar(track, 0, inputs(100, progressive));
        EXPECT_LT(spacing.contentWidth, previous) << "progressive " << progressive;
        previous = spacing.contentWidth;
    }
}

TEST(BeatSpacing, CacheRespacesOnlyBarsWhoseFlagIsCleared)
{
    Track track = TrackBuilder().bar().beats(4, played(4, {tab(1, 0)})).bar().beats(2, played(2, {tab(1, 0)})).build();
    SpacingCache cache;
    const SpacingInputs in = inputs();
    spaceTrackBars(track, in, cache);
    ASSERT_EQ(cache.bars.size(), 2u);
    EXPECT_EQ(cache.valid, (std::vector<std::uint8_t>{1, 1}));
    const double first = cache.bars[0].contentWidth;
    const double second = cache.bars[1].contentWidth;

    track.measures[0].beats[1].notes[0].bend = {BendPoint{0, 4}};
    track.measures[1].beats[0].notes[0].bend = {BendPoint{0, 4}};
    // Both bars were given a bend, but only the second has its flag cleared. The unchanged width
    // of the first shows that the cache goes by the flags and does not look for edits, so whoever
    // changes a bar has to clear its flag.
    cache.valid[1] = 0;
    spaceTrackBars(track, in, cache);
    EXPECT_DOUBLE_EQ(cache.bars[0].contentWidth, first) << "a valid bar is served from the cache";
    EXPECT_NEAR(cache.bars[1].contentWidth, second + 25, 1e-6) << "a cleared bar is spaced again";

    // Both flags are set here, yet the changed spacing overrides them. The bend in the first bar,
    // held back until now, is counted from this call on.
    spaceTrackBars(track, inputs(120, 100), cache);
    EXPECT_EQ(cache.spacing, 120);
    EXPECT_NEAR(cache.bars[0].contentWidth, spaceBar(track, 0, inputs(120, 100)).contentWidth, 1e-9)
        << "a new spacing respaces everything";

    track.measures.push_back(track.measures[1]);
    // The flags still describe two bars while the track has three. The cache has to notice the
    // different count, space the new bar and bring the flags to the same length.
    cache.valid.assign(2, 1);
    spaceTrackBars(track, inputs(120, 100), cache);
    EXPECT_EQ(cache.bars.size(), 3u);
    EXPECT_EQ(cache.valid, (std::vector<std::uint8_t>{1, 1, 1}));
}

TEST(BeatSpacing, SpacingAndProgressiveAreClamped)
{
    const Track track = TrackBuilder().bar().beats(4, played(4, {tab(1, 0)})).build();
    SpacingCache cache;
    // The cache stores the values after clamping, 500 as 200 and -20 as 0.
    spaceTrackBars(track, inputs(500, -20), cache);
    EXPECT_EQ(cache.spacing, 200);
    EXPECT_EQ(cache.progressive, 0);
    // Spacing a single bar clamps as well, without the cache. At 200 the factor is twice 1.4, so
    // four quarters take 4 * 2.8 * 20.075 = 224.84.
    EXPECT_NEAR(nominalSpacing(track, 0, inputs(500, 100)).contentWidth, 4 * 2.8 * 20.075, 1e-6);
}

}
}
