/*
 * Checks that points on a laid out score page lead back to the bar, string, beat, voice or track
 * they belong to. The round trip tests work out a position from the layout, turn it into a widget
 * point, pass it to selectAt and then read the cursor fields of the page. The lookup tests skip
 * the layout and fill a ScorePage by hand with just the rows, selection or icons a query reads.
 * Ticks count 960 to a quarter note and the first bar starts at tick 960, so its third quarter is
 * at 960 + 1920.
 */
#include "input_page_fixture.h"

#include "view/hit_test.h"
#include "view/stems.h"

#include <gtest/gtest.h>

namespace {

using namespace tesk::testing;
using tesk::Track;

// A mix of rhythms so that the columns are unevenly spaced, over enough bars for several rows.
Track mixedRhythms()
{
    // The bars repeat in threes: eight eighths, then a half, a quarter and a rest, then one whole
    // note. That gives 8, 3 and 1 beat starts, and 96 over the 24 bars.
    TrackBuilder builder;
    for (int b = 0; b < 24; ++b) {
        builder.bar(4, 4);
        if (b % 3 == 0)
            builder.beats(8, played(8, {tab(1, 3), tab(4, 5)}));
        else if (b % 3 == 1)
            builder.beat(played(2, {tab(2, 1)})).beat(played(4, {tab(6, 0)})).beat(rested(4));
        else
            builder.beat(played(1, {tab(5, 7)}));
    }
    return builder.build();
}

TEST(HitTestRoundTrip, ClickingEveryColumnOfEveryStringPutsTheCursorThere)
{
    auto page = laidOutPage({mixedRhythms()});
    // With a single row, a click could find the right place without the row ever being looked up
    // from y.
    ASSERT_GT(page->measureRows.size(), 1u) << "the fixture must wrap onto several rows";
    int clicks = 0;
    for (std::size_t r = 0; r < page->measureRows.size(); ++r)
        for (const MeasureBox& box : page->measureRows[r])
            for (const auto& [tick, column] : box.positions)
                for (int string = 1; string <= 6; ++string) {
                    // Column positions are relative to their box and boxes to the left edge of the
                    // system, so the page position is the sum of the three.
                    const double x = page->systemLeft + box.x + column;
                    // String 1 is the top line of the tablature, hence string - 1 spacings below
                    // it.
                    const double y = page->rows[r].tabTop + (string - 1) * page->tabLineSpacing;
                    // Asserts instead of expecting, since after a refused click the cursor fields
                    // would still hold the result of the previous one.
                    ASSERT_TRUE(page->selectAt(widgetPoint(*page, x, y))) << "bar " << box.bar << " tick " << tick;
                    EXPECT_EQ(page->cursorBar, box.bar);
                    EXPECT_EQ(page->cursorString, string);
                    EXPECT_EQ(page->cursorTick(), tick);
                    EXPECT_FALSE(page->cursorInNotation);
                    ++clicks;
                }
    // Guards against loops that pass by visiting next to nothing.
    EXPECT_GT(clicks, 100);
}

TEST(HitTestRoundTrip, ClickingANoteHeadInTheNotationPicksThatNote)
{
    auto page = laidOutPage({mixedRhythms()});
    const tesk::Track& track = page->score->tracks[0];
    // Two rows are enough here, and the fixture has them, as the test before this one asserts.
    for (std::size_t r = 0; r < 2; ++r)
        for (const MeasureBox& box : page->measureRows[r]) {
            const tesk::Measure& bar = track.measures[static_cast<std::size_t>(box.bar)];
            for (const tesk::Beat& beat : bar.beats)
                for (const tesk::Note& note : beat.notes) {
                    // The height comes from the same noteStaffY the view offers, given the key of
                    // the bar. In the two note chords the column is shared, so only this height
                    // tells the notes apart.
                    const double y = page->rows[r].staffTop +
                                     tesk::engraving::noteStaffY(track, note, bar.keyAccidentals, page->staffSpace, 0);
                    const double x = page->systemLeft + box.x + box.positions.at(beat.start);
                    ASSERT_TRUE(page->selectAt(widgetPoint(*page, x, y)));
                    EXPECT_TRUE(page->cursorInNotation);
                    // Set when the click meets a written note; a click on a free step leaves it
                    // false, as a later test shows.
                    EXPECT_TRUE(page->cursorHasStep);
                    EXPECT_EQ(page->cursorString, note.string) << "bar " << box.bar << " tick " << beat.start;
                    EXPECT_EQ(page->cursorTick(), beat.start);
                }
        }
}

TEST(HitTestRoundTrip, PointsOutsideRowsAndBarsSelectNothing)
{
    auto page = laidOutPage({mixedRhythms()});
    ASSERT_GT(page->rows.size(), 1u);
    const LayoutRow& first = page->rows[0];
    const auto& boxes = page->measureRows[0];
    const double lastRight = page->systemLeft + boxes.back().x + boxes.back().width;
    struct Case {
        const char* name;
        double x, y;
    };
    // Each point misses in one direction only, so a failure names the edge that is wrong.
    const Case cases[] = {
        {"above the first row", page->systemLeft + 20.0, first.top - 5.0},
        {"left of the first bar", page->systemLeft - 3.0, first.tabTop},
        {"after the last bar", lastRight + 3.0, first.tabTop},
    };
    for (const Case& c : cases) {
        // A marker value set anew for each case: a refused click must leave the cursor where it
        // was.
        page->cursorBar = 5;
        EXPECT_FALSE(page->selectAt(widgetPoint(*page, c.x, c.y))) << c.name;
        EXPECT_EQ(page->cursorBar, 5) << c.name;
    }
}

TEST(HitTestRoundTrip, AClickOnAnEmptyStringLandsOnTheCoveringBeatOrAfterTheVoice)
{
    // One half note, then nothing: the bar is half filled.
    TrackBuilder builder;
    builder.bar(4, 4).beat(played(2, {tab(1, 0)}));
    builder.bar(4, 4).beats(4, played(4, {tab(1, 0)}));
    auto page = laidOutPage({builder.build()});
    const MeasureBox& box = page->measureRows[0][0];
    // Two spacings below the top line is string 3, which has no note in this bar.
    const double y = page->rows[0].tabTop + 2 * page->tabLineSpacing;
    // The half note covers ticks 960 to 2880, so the empty string still belongs to beat 0.
    ASSERT_TRUE(page->selectAt(widgetPoint(*page, page->systemLeft + box.x + box.positions.at(960), y)));
    EXPECT_EQ(page->cursorString, 3);
    EXPECT_EQ(page->cursorBeat, 0);
    // Far right in the bar: the nearest column is still the half note's, which covers that tick.
    ASSERT_TRUE(page->selectAt(widgetPoint(*page, page->systemLeft + box.x + box.width - 1.0, y)));
    EXPECT_EQ(page->cursorBeat, 0);
    // setCursorVoice past the half note: after the last beat, with the tick remembered.
    page->setCursorVoice(0, 960 + 2880);
    EXPECT_EQ(page->cursorBeat, 1);
    EXPECT_EQ(page->cursorTick(), 960 + 2880);
}

TEST(HitTestRoundTrip, VoicesFollowTheNotePickedAndTheCursorVoiceWinsTies)
{
    TrackBuilder builder;
    builder.bar(4, 4).beats(4, played(4, {tab(2, 1)}));
    // The second voice shares string 2 with the first only in the latter half of the bar; before
    // that it is alone on string 5.
    builder.voice(1).beat(played(2, {tab(5, 3)})).beat(played(2, {tab(2, 1)}));
    builder.bar(4, 4).beat(rested(1));
    builder.voice(1).beat(played(4, {tab(4, 2)}));
    auto page = laidOutPage({builder.build()});
    const MeasureBox& box = page->measureRows[0][0];
    const double x0 = page->systemLeft + box.x + box.positions.at(960);
    const double tabTop = page->rows[0].tabTop;

    page->cursorVoice = 0;
    ASSERT_TRUE(page->selectAt(widgetPoint(*page, x0, tabTop + 4 * page->tabLineSpacing)));
    EXPECT_EQ(page->cursorVoice, 1) << "string 5 has only voice 2's note";

    // String 2 at tick 960 + 1920: both voices have a note there; the cursor voice wins either way.
    const double x2 = page->systemLeft + box.x + box.positions.at(960 + 1920);
    // Runs with both voices, so a fixed preference for either one would fail in one of the passes.
    for (int voice : {0, 1}) {
        page->cursorVoice = voice;
        ASSERT_TRUE(page->selectAt(widgetPoint(*page, x2, tabTop + page->tabLineSpacing)));
        EXPECT_EQ(page->cursorVoice, voice);
    }

    // Bar 2: voice 1's whole rest starts where voice 2's note is; picking the note moves to voice 2.
    const MeasureBox& second = page->measureRows[0][1];
    // The loop above leaves the cursor in voice 1. Without this reset the check below would hold
    // even if the click changed nothing.
    page->cursorVoice = 0;
    ASSERT_TRUE(page->selectAt(
        widgetPoint(*page, page->systemLeft + second.x + second.positions.at(960 + 3840), tabTop + 3 * page->tabLineSpacing)));
    EXPECT_EQ(page->cursorVoice, 1);
}

TEST(HitTestLookups, RowIndexAtIsALowerBoundOnClippedBottoms)
{
    // Filled by hand: the rows end at 400, 700 and 1200, and the last one crosses the page end at
    // 1000.
    ScorePage page;
    page.pages = {QRectF(0, 0, 800, 1000), QRectF(0, 1000, 800, 1000)};
    for (double top : {100.0, 400.0, 900.0}) {
        LayoutRow row;
        row.top = top;
        row.bottom = top + 300.0;
        row.page = 0;
        page.rows.push_back(row);
    }
    EXPECT_DOUBLE_EQ(page.rowBottom(2), 1000.0) << "cut at the page bottom";
    page.pagedLayout = false;
    EXPECT_DOUBLE_EQ(page.rowBottom(2), 1200.0) << "no pages in a continuous layout";
    page.pagedLayout = true;
    EXPECT_EQ(page.rowIndexAt(50.0), 0);
    // A row's bottom still belongs to it. The lookup takes the first row whose bottom is not above
    // y, so 400 gives row 0 and 400.5 gives row 1.
    EXPECT_EQ(page.rowIndexAt(400.0), 0);
    EXPECT_EQ(page.rowIndexAt(400.5), 1);
    EXPECT_EQ(page.rowIndexAt(1000.0), 2);
    // Below the last clipped bottom the result is 3, the number of rows. It is not a valid row,
    // and the next check shows that asking for its bottom throws.
    EXPECT_EQ(page.rowIndexAt(1100.0), 3);
    EXPECT_THROW(page.rowBottomAt(3), std::out_of_range);
}

TEST(HitTestLookups, SelectionContainsComparesByBarThenTick)
{
    ScorePage page;
    page.selectionActive = true;
    // The anchor lies after the end, as when selecting backwards, so the query has to order the
    // two itself.
    page.selectionAnchor = {5, 20000};
    page.selectionEnd = {3, 11000};
    struct Case {
        int bar;
        std::int64_t tick;
        bool inside, insideWhole;
    };
    // Bar 4 at tick 0 is inside although 0 is less than 11000, because the bars are compared
    // first. Whole bar selection drops the tick limits: bar 3 at 10000 and bar 5 at 20001 change
    // from outside to inside.
    const Case cases[] = {
        {3, 11000, true, true}, {3, 10000, false, true}, {4, 0, true, true},
        {5, 20000, true, true}, {5, 20001, false, true}, {6, 0, false, false},
    };
    for (const Case& c : cases) {
        page.wholeBarSelection = false;
        EXPECT_EQ(page.selectionContains(c.bar, c.tick), c.inside) << c.bar << ":" << c.tick;
        page.wholeBarSelection = true;
        EXPECT_EQ(page.selectionContains(c.bar, c.tick), c.insideWhole) << c.bar << ":" << c.tick;
    }
    page.selectionActive = false;
    EXPECT_FALSE(page.selectionContains(4, 0));
}

}

namespace {

TEST(HitTestLookups, MixIconsAreHitWithinTwoUnitsAndOnTheirOwnPage)
{
    ScorePage page;
    page.pages = {QRectF(0, 0, 800, 1000)};
    tesk::mixing::MixIcon onPage;
    // The icon covers x from 300 to 314, so 298.5 and 297.5 lie on either side of the two unit
    // margin.
    onPage.rect = QRectF(300, 100, 14, 14);
    tesk::mixing::MixIcon offPage = onPage;
    offPage.rect = QRectF(500, 100, 14, 14);
    // Only one page exists, so this icon can't be placed on it and is skipped until the vertical
    // layout drops the page test.
    offPage.page = 3;
    page.mixMarkers = {onPage, offPage};
    struct Case {
        const char* name;
        double x, y;
        bool vertical;
        int expected;
    };
    // The expected value is an index into mixMarkers, with -1 for no hit.
    const Case cases[] = {
        {"inside", 307, 107, false, 0},
        {"1.5 units outside", 298.5, 107, false, 0},
        {"2.5 units outside", 297.5, 107, false, -1},
        {"an icon whose page is not laid out", 507, 107, false, -1},
        {"no page test in the vertical layout", 507, 107, true, 1},
    };
    for (const Case& c : cases) {
        page.verticalLayout = c.vertical;
        EXPECT_EQ(page.mixMarkerAt(tesk::testing::widgetPoint(page, c.x, c.y)), c.expected) << c.name;
    }
}

}

namespace {

using namespace tesk::testing;

TEST(HitTestRoundTrip, AClickInAnotherTracksRowOfAMultitrackSystemShowsThatTrack)
{
    auto page = laidOutPage({quarterBars(4), quarterBars(4, 1)}, true);
    // The two tracks share one system, so row 0 belongs to the first track and row 1 to the
    // second.
    ASSERT_EQ(page->rows.size(), 2u);
    const MeasureBox& box = page->measureRows[1][2];
    ASSERT_TRUE(page->selectAt(widgetPoint(*page, page->systemLeft + box.x + box.positions.begin()->second,
                                           page->rows[1].tabTop)));
    EXPECT_EQ(page->currentTrack, 1);
    EXPECT_EQ(page->cursorBar, 2);
    EXPECT_EQ(page->cursorString, 1);
    // Switching the track must also rebuild the map from bars to rows, otherwise later lookups
    // would still lead to row 0.
    EXPECT_EQ(page->barRows, (std::vector<int>{1, 1, 1, 1})) << "bars now map to the rows of track 2";
}

TEST(HitTestRoundTrip, AClickOnAFreeStaffStepGivesTheStepBox)
{
    auto page = laidOutPage({quarterBars(4, 3)});
    const MeasureBox& box = page->measureRows[0][1];
    // The second column of the second bar, so that neither the bar nor the beat is a starting
    // value.
    const auto column = std::next(box.positions.begin(), 1);
    // The top line: step 38, far from the note on string 3 (G3 written as G4, step 32).
    ASSERT_TRUE(page->selectAt(widgetPoint(*page, page->systemLeft + box.x + column->second, page->rows[0].staffTop)));
    EXPECT_TRUE(page->cursorInNotation);
    EXPECT_FALSE(page->cursorHasStep);
    EXPECT_EQ(page->cursorStep, 38);
    EXPECT_EQ(page->cursorAlteration, 0);
    const QRectF rect = page->notationCursorRect();
    // The box is centred on the point clicked, 7 units to each side and 6 up and down.
    EXPECT_EQ(rect, QRectF(page->systemLeft + box.x + column->second - 7.0, page->rows[0].staffTop - 6.0, 14.0, 12.0));
    EXPECT_TRUE(page->companionCursorRect().isNull()) << "a free step has no note to mirror in the tablature";
}

}
