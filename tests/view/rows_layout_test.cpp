/*
 * Checks the vertical arithmetic of one row of a score, with hand-made facts and no painting. Bars
 * go through addBar, which folds what they need into RowFacts; stackRow turns the facts, a
 * RowStyle and the gap over the row into a RowStack of distances from the row's top; placeRow sets
 * that stack at a height on a page and gives the LayoutRow with its lines for labels and icons.
 * dropGap takes the gap out of a finished stack. The tests share constants and styles but no
 * changing state, so they can run in any order.
 */
#include "view/row_layout.h"

#include <gtest/gtest.h>

namespace {

using namespace tesk::layout;

// Five staff lines have four spaces between them, so the staff is about 23.43 high.
constexpr double staffH = 4 * 5.858267784118652;
// Six strings have five spaces between them, about 45.35 in all; the expected heights hold for a
// six-string tablature alone.
constexpr double tabLines = 5 * 9.070866584777832; // six strings

// The default style shows both staves, with chord diagrams over the staff; tests that need another
// view change their own copy.
RowStyle notationAndTab()
{
    return RowStyle{};
}

// The three views a track can be shown in.
struct View {
    // Names the view in a failure, through SCOPED_TRACE, since the loops run the same checks for
    // each view.
    const char* name;
    bool notation;
    bool tab;
};
constexpr View views[] = {
    {"notation and tablature", true, true},
    {"notation alone", true, false},
    {"tablature alone", false, true},
};

RowStyle styleOf(const View& view)
{
    RowStyle style = notationAndTab();
    style.showNotation = view.notation;
    style.showTab = view.tab;
    return style;
}

TEST(RowLayout, PlainRowStacksStaffTablatureAndMargins)
{
    const RowFacts facts;
    // The third argument is the gap kept over the row; with 0 the distances start at the row's own
    // top.
    const RowStack stack = stackRow(facts, notationAndTab(), 0.0);
    EXPECT_DOUBLE_EQ(stack.aboveNotation, 5.0);
    EXPECT_DOUBLE_EQ(stack.staffTop, 5.0);
    EXPECT_DOUBLE_EQ(stack.belowNotation, 10.0);
    // Under the staff come the 10 of room below the notation and 12 more before the first
    // tablature line: 5 + 23.43 + 10 + 12 = 50.43.
    EXPECT_DOUBLE_EQ(stack.tabTop, 5.0 + staffH + 10.0 + 12.0);
    EXPECT_DOUBLE_EQ(stack.height, stack.tabTop + tabLines + 12.0 + 12.0);
    EXPECT_DOUBLE_EQ(stack.baseline, stack.tabTop - 6.0);

    // A row placed at 100 adds 100 to the stack's distances, so the staff 5 down stands at 105;
    // the page number is passed through unchanged.
    const LayoutRow row = placeRow(stack, facts, notationAndTab(), 100.0, 3);
    EXPECT_DOUBLE_EQ(row.top, 100.0);
    EXPECT_DOUBLE_EQ(row.staffTop, 105.0);
    EXPECT_DOUBLE_EQ(row.bottom, 100.0 + stack.height);
    EXPECT_DOUBLE_EQ(row.stackTop, 98.0);
    EXPECT_DOUBLE_EQ(row.tempoLine, 103.0);
    // Both lines hang from the bottom of the room under the notation, the icons 2 and "let ring"
    // 10 under it.
    EXPECT_DOUBLE_EQ(row.iconLine, 105.0 + staffH + 10.0 + 2.0);
    EXPECT_DOUBLE_EQ(row.letRingLine, 105.0 + staffH + 10.0 + 10.0);
    EXPECT_EQ(row.page, 3u);
}

// Each case changes one thing on a plain row and gives how far the two staves move down from where
// the plain row has them. Where the second number is larger, the difference is room opened between
// the staves: an accent moves the staff by 12 and the tablature by 28, so 16 of it lies between
// them. Beat text 11 high moves both by 9, as the pad under it shrinks from 5 to 3.
TEST(RowLayout, BandsAndSignsMoveTheStaves)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table must capture nothing.
        void (*change)(RowFacts&, RowStyle&);
        double staffTopMoves;
        double tabTopMoves;
    };
    const Case cases[] = {
        {"8va adds 20 above the notation", [](RowFacts& f, RowStyle&) { f.extents.octaveUp = true; }, 20.0, 20.0},
        {"8vb makes the room below 30 instead of 10", [](RowFacts& f, RowStyle&) { f.extents.octaveDown = true; }, 0.0,
         20.0},
        {"two lyric lines go between the staves", [](RowFacts& f, RowStyle&) { f.lyricLines = 2; }, 0.0, 2 * 14.04},
        {"a plain tempo band", [](RowFacts& f, RowStyle&) { f.tempoRow = 16; }, 16.0, 16.0},
        {"a triplet feel band", [](RowFacts& f, RowStyle&) { f.tripletGap = 24.0; }, 24.0, 24.0},
        {"beat text narrows the pad to 3", [](RowFacts& f, RowStyle&) { f.extents.beatText = 11.0; }, 9.0, 9.0},
        {"chords below the staff keep the 5-unit pad",
         [](RowFacts& f, RowStyle& s) {
             f.extents.chord = 30.0;
             s.diagramsBelowStaff = true;
         },
         0.0, 30.0},
        {"accent", [](RowFacts& f, RowStyle&) { f.extents.accent = true; }, 12.0, 28.0},
        {"a tempo band stands over bar numbers that a clef raises 22 over the staff",
         [](RowFacts& f, RowStyle&) {
             f.tempoRow = 16;
             // The larger of the pad and the number room counts, not their sum: the staff goes
             // from 5 down to 16 + 22 = 38, a move of 33.
             f.numberRoom = 22.0;
         },
         16.0 + 22.0 - 5.0, 16.0 + 22.0 - 5.0},
        {"with nothing above, the bar numbers need no room of their own",
         [](RowFacts& f, RowStyle&) { f.numberRoom = 22.0; }, 0.0, 0.0},
    };
    const RowStack plain = stackRow(RowFacts{}, notationAndTab(), 0.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowFacts facts;
        RowStyle style = notationAndTab();
        c.change(facts, style);
        const RowStack stack = stackRow(facts, style, 0.0);
        // The expected moves are compared within 1e-9, since differences of rounded sums need not
        // match to the last bit.
        EXPECT_NEAR(stack.staffTop - plain.staffTop, c.staffTopMoves, 1e-9);
        EXPECT_NEAR(stack.tabTop - plain.tabTop, c.tabTopMoves, 1e-9);
    }
}

TEST(RowLayout, LyricsHangBetweenTheStavesWithBothShown)
{
    RowFacts facts;
    facts.lyricLines = 2;
    const RowStack stack = stackRow(facts, notationAndTab(), 0.0);
    // The lyric baseline is measured up from the tablature, two lines of 14.04 and 6 more; without
    // tablature it is measured up from the row's bottom, with 8 in place of 6.
    EXPECT_DOUBLE_EQ(stack.baseline, stack.tabTop - 2 * 14.04 - 6.0);

    RowStyle notationOnly = notationAndTab();
    notationOnly.showTab = false;
    const RowStack alone = stackRow(facts, notationOnly, 0.0);
    EXPECT_DOUBLE_EQ(alone.baseline, alone.height - 2 * 14.04 - 8.0);
}

TEST(RowLayout, WithoutTablatureTheEffectStackHasRoomAboveTheNotation)
{
    RowFacts facts;
    facts.extents.effectRow = true;
    facts.extents.effectRowHeight = 57.0; // a full bend
    facts.extents.top = -25.0;            // an up stem
    const RowStack both = stackRow(facts, notationAndTab(), 0.0);
    EXPECT_DOUBLE_EQ(both.aboveNotation, 4.0 + 5.0 + 25.0) << "the stack stands over the tablature";

    RowStyle notationOnly = notationAndTab();
    notationOnly.showTab = false;
    const RowStack alone = stackRow(facts, notationOnly, 0.0);
    // An up stem reaching 25 over the staff needs 12 + 25 = 37, the effect row adds the 39 by
    // which it exceeds 18, and the pad is 5: 81 in all, against 34 with the tablature shown.
    EXPECT_DOUBLE_EQ(alone.aboveNotation, (12.0 + 25.0) + (57.0 - 18.0) + 5.0);
    EXPECT_DOUBLE_EQ(alone.staffTop, alone.aboveNotation);

    // Without the stem 12 + 0 falls under the least room of 18, so 18 is kept: 18 + 39 + 5 = 62.
    facts.extents.top = 0.0;
    EXPECT_DOUBLE_EQ(stackRow(facts, notationOnly, 0.0).aboveNotation, 18.0 + (57.0 - 18.0) + 5.0);
}

TEST(RowLayout, ChordsBelowTheStaffMoveTheChordLineUnderTheStaves)
{
    RowFacts facts;
    facts.extents.chord = 30.0;
    RowStyle style = notationAndTab();
    style.diagramsBelowStaff = true;
    const RowStack stack = stackRow(facts, style, 0.0);
    // Diagrams under the staff leave nothing to stack over it; their 30 goes between the staves
    // instead.
    EXPECT_DOUBLE_EQ(stack.stack, 0.0);
    const LayoutRow row = placeRow(stack, facts, style, 0.0, 0);
    EXPECT_DOUBLE_EQ(row.chordLine, row.staffTop + staffH + 10.0);
    EXPECT_DOUBLE_EQ(row.tempoLine, row.textLine + 3.0);

    style.diagramsBelowStaff = false;
    const RowStack above = stackRow(facts, style, 0.0);
    EXPECT_DOUBLE_EQ(above.stack, 30.0);
    // With the diagrams back over the staff the pad under them is 3, as under beat text.
    EXPECT_DOUBLE_EQ(above.aboveNotation, 3.0);
}

TEST(RowLayout, TablatureOnlyRowsStartWithTheTablature)
{
    RowStyle style = notationAndTab();
    style.showNotation = false;
    RowFacts facts;
    facts.icon = true;
    const RowStack stack = stackRow(facts, style, 12.0);
    // The gap of 12, the usual 12 over the tablature and 18 for the icons put the top line at 42.
    EXPECT_DOUBLE_EQ(stack.staffTop, 12.0 + 12.0 + 18.0);
    // With the notation hidden staffTop falls together with tabTop, so code that reads staffTop
    // still gets a place on the row.
    EXPECT_DOUBLE_EQ(stack.tabTop, stack.staffTop);
    EXPECT_DOUBLE_EQ(stack.height, stack.tabTop + tabLines + 12.0 + 12.0);
}

// The band of markers, texts, tempo marks, endings and signs stands under the gap over the row, over all the room the
// staves keep above them, in every view: over the tablature alone that is the effect row, the icons' band and the
// room of "let ring", so that nothing of the band comes down onto a label over the tablature. The row is as tall as
// the room it keeps.
TEST(RowLayout, TheLabelBandStandsOverAllTheRoomAboveTheStaves)
{
    for (const View& c : views) {
        SCOPED_TRACE(c.name);
        const RowStyle style = styleOf(c);
        RowFacts facts;
        facts.markerRow = true;
        facts.tempoRow = 16;
        facts.icon = true;
        facts.letRing = true;
        facts.extents.beatText = 11.0;
        facts.extents.effectRow = true;
        facts.extents.effectRowHeight = 40.0;
        const RowStack stack = stackRow(facts, style, 12.0);
        const LayoutRow row = placeRow(stack, facts, style, 100.0, 0);
        // The marker (11.72 x 1.1 + 2), the text (11) and the tempo band (16) from 12 under the row's top.
        const double marker = 11.716535568237305 * 1.1 + 2;
        EXPECT_NEAR(row.stackTop, 100.0 + 12.0 - 2.0, 1e-9);
        EXPECT_NEAR(row.textLine, 112.0 + marker, 1e-9);
        EXPECT_NEAR(row.tempoLine, 112.0 + marker + 11.0 + 3.0, 1e-9);
        // 112 + 14.89 + 11 + 16, about 153.89; over the tablature alone the top line then stands
        // 76 lower, near 229.89.
        const double bandBottom = 112.0 + marker + 11.0 + 16.0;
        if (c.notation) {
            EXPECT_NEAR(row.staffTop - bandBottom, stack.aboveNotation, 1e-9) << "the room over the notation";
        } else {
            // Under the band: "let ring" 18, the icons 18, then the 40 of the effect row over the tablature.
            EXPECT_NEAR(row.tabTop - bandBottom, 18.0 + 18.0 + 40.0, 1e-9);
            EXPECT_GE(row.iconLine, bandBottom);
            // The icons are 14 high and must end above the 40 of the effect row.
            EXPECT_LE(row.iconLine + 14.0, row.tabTop - 40.0);
        }
    }
}

TEST(RowLayout, MixTableIconsKeepABandOfTheirOwn)
{
    // A row with icons, "let ring" and an effect row 40 high. Under the notation "let ring" stands 10 under the
    // room of the notes and its letters reach 3 under that; over the tablature the effect row takes the 40 over
    // the top line; under the notation alone a palm-mute label stands 8 over the row's bottom, its letters 7 high.
    // The icons, 14 high, stand between them.
    for (const View& c : views) {
        SCOPED_TRACE(c.name);
        const RowStyle style = styleOf(c);
        RowFacts facts;
        facts.icon = true;
        facts.letRing = true;
        facts.extents.effectRow = true;
        facts.extents.effectRowHeight = 40.0;
        const RowStack stack = stackRow(facts, style, 12.0);
        const LayoutRow row = placeRow(stack, facts, style, 100.0, 0);
        const double iconTop = row.iconLine;
        const double iconBottom = row.iconLine + 14.0;
        EXPECT_GE(iconTop, row.top + 12.0) << "under the gap over the row";
        if (c.notation) {
            // In a plain row the icon line is 8 above the "let ring" line, so with both present
            // the icons have to move down past the letters.
            EXPECT_GE(iconTop, row.letRingLine + 3.0) << "under let ring";
        } else {
            // Over the tablature alone the order is reversed: icons first, then "let ring", then
            // the effect row.
            EXPECT_LE(iconBottom, row.letRingLine - 7.0) << "over let ring";
        }
        if (c.tab) {
            EXPECT_LE(iconBottom, row.tabTop - 40.0) << "over the effect row";
        } else {
            EXPECT_LE(iconBottom, row.bottom - 8.0 - 7.0) << "over a palm-mute label";
        }
    }
}

TEST(RowLayout, BarsDecideTheBands)
{
    struct Case {
        const char* name;
        void (*change)(tesk::Measure& previous, tesk::Measure& bar, int& mask);
        double tripletGap, directionGap, repeatGap;
    };
    const Case cases[] = {
        {"nothing", [](tesk::Measure&, tesk::Measure&, int&) {}, 0, 0, 0},
        {"triplet feel changes", [](tesk::Measure&, tesk::Measure& b, int&) { b.tripletFeel = 1; }, 24, 0, 0},
        {"triplet feel continues", [](tesk::Measure& p, tesk::Measure& b, int&) { p.tripletFeel = b.tripletFeel = 1; },
         0, 0, 0},
        {"a direction", [](tesk::Measure&, tesk::Measure& b, int&) { b.direction = "Coda"; }, 0, 24, 0},
        {"Fine with a from-direction",
         [](tesk::Measure&, tesk::Measure& b, int&) {
             b.direction = "Fine";
             // The second text raises the band from 24 to 40 rather than doubling it.
             b.fromDirection = "Da Capo al Fine";
         },
         0, 40, 0},
        {"repeat count 3x", [](tesk::Measure&, tesk::Measure& b, int&) { b.repeatClose = 3; }, 0, 0, 32},
        {"a plain repeat close", [](tesk::Measure&, tesk::Measure& b, int&) { b.repeatClose = 1; }, 0, 0, 0},
        {"under an ending bracket", [](tesk::Measure&, tesk::Measure&, int& m) { m = 1; }, 0, 0, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tesk::Measure previous;
        tesk::Measure bar;
        // A mask of 0 means the bar stands under no ending bracket.
        int mask = 0;
        c.change(previous, bar, mask);
        RowFacts facts;
        // The previous bar is passed because the triplet feel takes a band just where it changes;
        // a bar that carries on the same feel adds none.
        addBar(facts, bar, &previous, MeasureExtents{}, mask, true);
        EXPECT_DOUBLE_EQ(facts.tripletGap, c.tripletGap);
        EXPECT_DOUBLE_EQ(facts.directionGap, c.directionGap);
        EXPECT_DOUBLE_EQ(facts.repeatGap, c.repeatGap);
    }
}

TEST(RowLayout, FirstBarOfTheSongComparesItsFeelWithNone)
{
    tesk::Measure bar;
    bar.tripletFeel = 2;
    RowFacts facts;
    // A null previous bar stands for the start of the song, where a feel of 2 counts as a change.
    addBar(facts, bar, nullptr, MeasureExtents{}, 0, true);
    EXPECT_DOUBLE_EQ(facts.tripletGap, 24.0);
}

TEST(RowLayout, MarkersOnlyOpenASystem)
{
    tesk::Measure bar;
    bar.markerTitle = "Verse";
    RowFacts inside;
    // The last argument tells whether the bar may open a marker row; with false the title is left
    // out of the row's facts.
    addBar(inside, bar, nullptr, MeasureExtents{}, 0, false);
    EXPECT_FALSE(inside.markerRow);
    RowFacts opening;
    addBar(opening, bar, nullptr, MeasureExtents{}, 0, true);
    EXPECT_TRUE(opening.markerRow);
    const RowStack stack = stackRow(opening, notationAndTab(), 0.0);
    EXPECT_DOUBLE_EQ(stack.markerHeight, 11.716535568237305 * 1.1 + 2.0);
}

TEST(RowLayout, ExtentsFoldAsMaximaAndTheTopAsMinimum)
{
    MeasureExtents a;
    // Extents above the staff are negative, so the highest reach is the smallest number: -10 wins
    // over -4.
    a.top = -10;
    a.bottom = 40;
    a.fingering = 16;
    MeasureExtents b;
    b.top = -4;
    b.bottom = 30;
    b.letRing = true;
    RowFacts facts;
    tesk::Measure bar;
    addBar(facts, bar, nullptr, a, 0, true);
    // The bar is passed as its own predecessor, so no change of feel comes in and the result rests
    // on the extents.
    addBar(facts, bar, &bar, b, 0, true);
    EXPECT_DOUBLE_EQ(facts.extents.top, -10);
    EXPECT_DOUBLE_EQ(facts.extents.bottom, 40);
    EXPECT_DOUBLE_EQ(facts.extents.fingering, 16);
    EXPECT_TRUE(facts.letRing);
}

TEST(RowLayout, DroppingTheGapMovesEverythingUp)
{
    const RowStack withGap = stackRow(RowFacts{}, notationAndTab(), 12.0);
    RowStack moved = withGap;
    // dropGap changes the stack in place, so it works on a copy; the staff goes from 17 back to 5,
    // and the tablature, height and baseline must follow by the same 12.
    dropGap(moved);
    const RowStack without = stackRow(RowFacts{}, notationAndTab(), 0.0);
    EXPECT_DOUBLE_EQ(moved.staffTop, without.staffTop);
    EXPECT_DOUBLE_EQ(moved.tabTop, without.tabTop);
    EXPECT_DOUBLE_EQ(moved.height, without.height);
    EXPECT_DOUBLE_EQ(moved.baseline, without.baseline);
}

}
