/*
 * Checks the helper functions behind a grid of tracks and bars: which cells hold notes, and how
 * cells are coloured, described, marked and scrolled. Tests that need a score take the two-track
 * fixture, turn its document into a Score and query that; the others pass plain values or small
 * JSON objects. No state is carried from one test to another. Where many inputs share one rule, a
 * table of named cases is looped over, so a failure prints the case it came from.
 */
#include <gtest/gtest.h>

#include "model/score.h"
#include "tests/model/score_builder.h"
#include "window/status/overview_cells.h"

namespace {

using tesk::Json;
using namespace tesk::testing;
namespace overview = tesk::overview;

// Two tracks, three 4/4 bars: track 0 holds notes in bar 0, rests in bar 1, empty beats in bar 2; track 1 holds a
// played beat without notes in bar 0, a note in its second voice in bar 1, nothing in bar 2.
ScoreBuilder twoTracks()
{
    ScoreBuilder builder;
    builder.track();
    builder.song()["tracks"][0]["name"] = "Lead";
    builder.song()["tracks"][1]["name"] = "Bass <b>";
    // Four beats of duration(4) fill a 4/4 bar. Each bar() call comes before the onTrack() calls
    // that fill it, so the order of these lines decides which bar a beat lands in.
    builder.bar().onTrack(0).beats(4, beat(duration(4), {note(1, 5)}));
    builder.onTrack(1).beats(4, beat(duration(4)));
    builder.bar().onTrack(0).beats(4, rest(duration(4)));
    builder.onTrack(1).voice(1).beats(4, beat(duration(4), {note(2, 7)}));
    builder.bar().onTrack(0).beats(2, emptyBeat());
    return builder;
}

TEST(OverviewCells, ABarHasNotesOnlyWithAPlayedBeatCarryingANote)
{
    const tesk::Score score(twoTracks().document());
    const overview::NoteFlags flags = overview::noteFlags(score);
    // Rows are tracks and columns are bars. Track 1 gets 0 for bar 0, where beats are played
    // without a note, and 1 for bar 1, where the notes are in the second voice alone.
    const overview::NoteFlags expected{{1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(flags, expected);
    EXPECT_FALSE(overview::barHasNotes(score, 2, 0)) << "no such track";
    EXPECT_FALSE(overview::barHasNotes(score, 0, 3)) << "no such bar";
    EXPECT_FALSE(overview::barHasNotes(score, -1, 0));
}

TEST(OverviewCells, OneInsertedOrRemovedBarShiftsTheFlagsElseAskForARebuild)
{
    // The score already has its three bars after the change, while the flags in the cases still
    // describe the bars before it.
    const tesk::Score score(twoTracks().document());
    const struct {
        const char* name;
        overview::NoteFlags before;
        int firstBar;
        bool inserted;
        bool shifted;
        overview::NoteFlags after;
    } cases[] = {
        {"a bar inserted at 0 takes the score's flag", {{0, 0}, {1, 0}}, 0, true, true, {{1, 0, 0}, {0, 1, 0}}},
        {"a bar inserted at the end", {{1, 0}, {0, 1}}, 2, true, true, {{1, 0, 0}, {0, 1, 0}}},
        {"a bar removed", {{1, 1, 0, 0}, {0, 0, 1, 0}}, 1, false, true, {{1, 0, 0}, {0, 1, 0}}},
        {"rows that do not fit one bar", {{1}, {0}}, 0, true, false, {{1}, {0}}},
        {"a negative bar", {{1, 0}, {0, 1}}, -1, true, false, {{1, 0}, {0, 1}}},
        {"a row count other than the tracks", {{1, 0}}, 0, true, false, {{1, 0}}},
        {"removed past the row", {{1, 1, 0, 0}, {0, 0, 1, 0}}, 4, false, false, {{1, 1, 0, 0}, {0, 0, 1, 0}}},
    };
    for (const auto& c : cases) {
        // The flags are changed in place, so each case works on a copy. Removing bar 1 from {1, 1,
        // 0, 0} leaves {1, 0, 0}; in the refused cases "after" equals "before", which shows that a
        // refusal leaves the flags untouched.
        overview::NoteFlags flags = c.before;
        EXPECT_EQ(overview::shiftBarFlags(flags, score, c.firstBar, c.inserted), c.shifted) << c.name;
        EXPECT_EQ(flags, c.after) << c.name;
    }
}

TEST(OverviewCells, TrackColoursComeFromTheDocumentOrTheTrackIndex)
{
    // Without a usable colour object the hue is (index * 67 + 210) % 360: 210 for track 0, 277 for
    // track 1, 344 for track 2. A component that is out of range or not a number gives an invalid
    // colour instead of this fallback.
    const struct {
        const char* name;
        Json track;
        int index;
        QColor expected;
    } cases[] = {
        {"no colour: hue by index", Json::object(), 0, QColor::fromHsv(210, 160, 190)},
        {"no colour, third track", Json::object(), 2, QColor::fromHsv((2 * 67 + 210) % 360, 160, 190)},
        {"a colour object", {{"color", {{"r", 10}, {"g", 20}, {"b", 30}}}}, 0, QColor(10, 20, 30)},
        {"missing components take defaults", {{"color", {{"g", 0}}}}, 0, QColor(80, 0, 190)},
        {"a component of 256", {{"color", {{"r", 256}, {"g", 0}, {"b", 0}}}}, 0, QColor()},
        {"a negative component", {{"color", {{"r", 0}, {"g", -1}, {"b", 0}}}}, 0, QColor()},
        {"a component that is text", {{"color", {{"r", "red"}}}}, 0, QColor()},
        {"a colour that is not an object", {{"color", 7}}, 1, QColor::fromHsv(277, 160, 190)},
    };
    for (const auto& c : cases) {
        const QColor got = overview::trackColor(c.track, c.index);
        EXPECT_EQ(got.isValid(), c.expected.isValid()) << c.name;
        // An invalid QColor still reports black from rgba(), so validity is compared first.
        // Comparing rgba() also lets HSV and RGB colours match, which QColor's own equality does
        // not.
        if (c.expected.isValid()) {
            EXPECT_EQ(got.rgba(), c.expected.rgba()) << c.name;
        }
    }
}

TEST(OverviewCells, TheToolTipNamesTrackBarContentAndAnIllegalDurationNotTolerated)
{
    ScoreBuilder builder = twoTracks();
    // Three quarter beats in a 4/4 bar leave it one beat short, which sets the mismatch flag that
    // the later tool tips depend on.
    builder.bar().onTrack(0).beats(3, beat(duration(4), {note(1, 0)}));
    tesk::Score score(builder.document());
    ASSERT_TRUE(score.tracks[0].measures[3].durationMismatch);
    EXPECT_EQ(overview::cellToolTip(score, 0, 0, true), QStringLiteral("Lead - Bar 1 - Notes"));
    EXPECT_EQ(overview::cellToolTip(score, 0, 1, false), QStringLiteral("Lead - Bar 2 - Empty / rests"));
    EXPECT_EQ(overview::cellToolTip(score, 0, 3, true), QStringLiteral("Lead - Bar 4 - Notes - Illegal bar duration"));
    score.tracks[0].measures[3].suppressMismatchWarning = true;
    EXPECT_EQ(overview::cellToolTip(score, 0, 3, true), QStringLiteral("Lead - Bar 4 - Notes"))
        << "a bar being edited is tolerated until the cursor leaves it";
    // Tracks 0 and 1 and bars 0 to 3 exist, so track 2 and bar 4 are each the first index past the
    // end.
    EXPECT_TRUE(overview::cellToolTip(score, 2, 0, false).isEmpty());
    EXPECT_TRUE(overview::cellToolTip(score, 0, 4, false).isEmpty());
    EXPECT_EQ(overview::plainToolTip(QStringLiteral("Bass <b> & co")),
              QStringLiteral("<p style='white-space:pre'>Bass &lt;b&gt; &amp; co</p>"));
}

TEST(OverviewCells, PaintingColoursFollowTheTheme)
{
    const overview::CellColors light = overview::cellColors(QColor(239, 239, 239));
    const overview::CellColors dark = overview::cellColors(QColor(40, 40, 40));
    EXPECT_EQ(light.gradientStart, QColor(255, 255, 255, 20));
    EXPECT_EQ(light.gradientEnd, QColor(0, 0, 0, 30));
    EXPECT_EQ(light.currentRow, QColor(216, 220, 224));
    EXPECT_EQ(dark.gradientStart, QColor(255, 255, 255, 22));
    EXPECT_EQ(dark.gradientEnd, QColor(0, 0, 0, 36));
    EXPECT_EQ(dark.currentRow, QColor(82, 85, 90));
    EXPECT_EQ(overview::cellColors(QColor::fromHsl(0, 0, 128)).currentRow, light.currentRow) << "128 is light";

    // Base, alternate and current-row colours all differ, so each result shows which one was
    // picked. The current row wins over the alternate colour, and row 2, being even, keeps the
    // base.
    const QColor base(Qt::white);
    const QColor alternate(Qt::gray);
    EXPECT_EQ(overview::rowBackground(1, 1, true, light, base, alternate), light.currentRow);
    EXPECT_EQ(overview::rowBackground(1, 0, true, light, base, alternate), alternate);
    EXPECT_EQ(overview::rowBackground(1, 0, false, light, base, alternate), base);
    EXPECT_EQ(overview::rowBackground(2, 0, true, light, base, alternate), base);
}

TEST(OverviewCells, CellMarksAndScrollingFollowTheirThresholds)
{
    EXPECT_FALSE(overview::showsColorBlock(4, 4));
    EXPECT_FALSE(overview::showsColorBlock(24, 4));
    EXPECT_TRUE(overview::showsColorBlock(5, 5));
    // The side is half the smaller dimension, but at least 5: 30 by 18 gives 9, while 8 by 8 would
    // give 4 and is raised to 5.
    EXPECT_DOUBLE_EQ(overview::positionSquareSide(24, 24), 12.0);
    EXPECT_DOUBLE_EQ(overview::positionSquareSide(30, 18), 9.0);
    EXPECT_DOUBLE_EQ(overview::positionSquareSide(8, 8), 5.0);
    EXPECT_EQ(overview::markedBar(4, 1), 4) << "the played bar while playing";
    EXPECT_EQ(overview::markedBar(-1, 1), 1) << "back to the cursor when playback stops";

    // The extra range in these two cases is half of a fifth of the view width: 600 / 5 = 120 adds
    // 60, and 1000 / 5 = 200 adds 100.
    EXPECT_EQ(overview::scrollMaximum(2400, 600, 24, 1800), 1800 + 120 / 2);
    EXPECT_EQ(overview::scrollMaximum(2400, 1000, 24, 1400), 1400 + 200 / 2);
    EXPECT_EQ(overview::scrollMaximum(500, 600, 24, 0), 0) << "a header that fits keeps the base range";

    const struct {
        int left;
        int right;
        int width;
        int direction;
    } edges[] = {{0, 23, 400, -1}, {24, 47, 400, 0}, {360, 383, 400, 0}, {376, 399, 400, 1}};
    for (const auto& e : edges)
        EXPECT_EQ(overview::edgeDirection(e.left, e.right, e.width), e.direction) << e.left;
}

TEST(OverviewCells, ASelectionShowsAsTheRangeBetweenItsAnchorBars)
{
    // The bars come back in ascending order even when the anchor lies after the other end, as with
    // 7 and 3. The outer parentheses keep the macro from splitting its arguments at the commas
    // inside the braces.
    EXPECT_EQ(overview::selectionRange(true, 2, 7, 3), (overview::BarRange{2, 3, 7}));
    EXPECT_EQ(overview::selectionRange(true, 0, 1, 5), (overview::BarRange{0, 1, 5}));
    EXPECT_EQ(overview::selectionRange(false, 2, 7, 3), overview::BarRange{});
}

}
