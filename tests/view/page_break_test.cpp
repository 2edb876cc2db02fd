#include "view/page_break.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace tesk::layout;

// A row whose marks keep `white` clear under its top and over its bottom: room the row asks for and does not draw
// in.
LayoutRow rowAt(double top, double height, double white = 0)
{
    LayoutRow row;
    row.top = top;
    row.staffTop = top + 10;
    row.tabTop = top + 50;
    row.bottom = top + height;
    row.inkTop = top + white;
    row.inkBottom = row.bottom - white;
    row.fingeringHeight = 7;
    return row;
}

TEST(PageBreak, SingleTrackRowsBreakBeforeCrossingTheBottomMargin)
{
    std::vector<QRectF> pages{QRectF(0, 0, 794, 1123)};
    const PageFrame frame{&pages, 1.0, 57.0, 38.0};
    struct Case {
        const char* name;
        bool rowsOnPage;
        double top, height;
        bool breaks;
    };
    const Case cases[] = {
        {"fits", true, 900, 185, false},
        {"crosses the bottom margin", true, 900, 186, true},
        {"first row after the title may move", false, 300, 900, true},
        {"a row at the top margin never moves", false, 57, 2000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(breaksBefore(frame, c.rowsOnPage, c.top, c.height), c.breaks);
    }
    EXPECT_DOUBLE_EQ(addPage(frame), 1133.0);
    EXPECT_EQ(pages.size(), 2u);
    EXPECT_FALSE(breaksBefore(frame, false, 1133.0 + 57.0, 2000)); // the first row of page 2 stays
}

TEST(PageBreak, PagesOfAScaledScoreAreTenUnitsApartOnPaper)
{
    std::vector<QRectF> pages{QRectF(0, 0, 529, 748)};
    const PageFrame frame{&pages, 1.5, 38.0, 25.0};
    EXPECT_NEAR(addPage(frame), 748.0 + 10.0 / 1.5, 1e-9);
}

TEST(PageBreak, MultitrackSystemThatFitsAPageMovesWhole)
{
    std::vector<QRectF> pages{QRectF(0, 0, 794, 1000), QRectF(0, 1010, 794, 1000)};
    const PageFrame frame{&pages, 1.0, 50.0, 50.0};
    // Two systems of two rows, 250 each row: the second system would cross 950.
    std::vector<LayoutRow> rows{rowAt(100, 250), rowAt(351, 250), rowAt(613, 250), rowAt(864, 250)};
    const double y = breakSystemsIntoPages(rows, 2, frame);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(rows[0].page, 0u);
    EXPECT_EQ(rows[1].page, 0u);
    EXPECT_EQ(rows[2].page, 1u);
    EXPECT_EQ(rows[3].page, 1u);
    EXPECT_DOUBLE_EQ(rows[2].top, 1010 + 50);
    EXPECT_DOUBLE_EQ(rows[3].top, 1010 + 50 + 250 + 1); // keeps its 1-unit gap
    EXPECT_DOUBLE_EQ(rows[3].staffTop, rows[3].top + 10);
    EXPECT_DOUBLE_EQ(rows[3].fingeringHeight, 7);
    EXPECT_DOUBLE_EQ(y, rows[3].bottom);
    for (const LayoutRow& row : rows)
        EXPECT_LE(row.bottom, pages[row.page].bottom() - 50.0);
}

TEST(PageBreak, FirstMultitrackSystemBelowTheTitleMovesWholeWhenItFitsAPage)
{
    std::vector<QRectF> pages{QRectF(0, 0, 794, 1000)};
    const PageFrame frame{&pages, 1.0, 50.0, 50.0};
    // The title ends at 300; two rows of 350 would reach 1001, past the margin at 950, but fit a page of 900.
    std::vector<LayoutRow> rows{rowAt(300, 350), rowAt(651, 350)};
    breakSystemsIntoPages(rows, 2, frame);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(rows[0].page, 1u);
    EXPECT_EQ(rows[1].page, 1u);
    EXPECT_DOUBLE_EQ(rows[0].top, 1010 + 50);
    EXPECT_DOUBLE_EQ(rows[1].top, 1010 + 50 + 350 + 1);
}

TEST(PageBreak, MultitrackSystemTallerThanAPageIsSplitBetweenRows)
{
    std::vector<QRectF> pages{QRectF(0, 0, 794, 1000)};
    const PageFrame frame{&pages, 1.0, 50.0, 50.0};
    std::vector<LayoutRow> rows{rowAt(50, 400), rowAt(451, 400), rowAt(852, 400)};
    breakSystemsIntoPages(rows, 3, frame);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(rows[0].page, 0u);
    EXPECT_EQ(rows[1].page, 0u);
    EXPECT_EQ(rows[2].page, 1u);
    EXPECT_DOUBLE_EQ(rows[2].top, 1010 + 50); // the gap is dropped on the new page
}

TEST(PageBreak, SystemTallerThanAPageIsSetJustCloseEnoughToFit)
{
    std::vector<QRectF> pages{QRectF(0, 0, 794, 1000)};
    const PageFrame frame{&pages, 1.0, 50.0, 50.0};
    // Three rows of 400 (1202 with their gaps) on a page of 900; 100 clear of marks at either end of each row, so
    // each gap may close by 201 - 6 and the white under the last row by 100 - 6: 484 in all, of which 302 go.
    std::vector<LayoutRow> rows{rowAt(50, 400, 100), rowAt(451, 400, 100), rowAt(852, 400, 100)};
    breakSystemsIntoPages(rows, 3, frame);
    ASSERT_EQ(pages.size(), 1u);
    for (const LayoutRow& row : rows)
        EXPECT_EQ(row.page, 0u);
    // Every room gives up the same share, so that the system ends at the bottom margin.
    const double share = 302.0 / 484.0;
    EXPECT_NEAR(rows[2].bottom, 950, 0.1);
    EXPECT_NEAR(rows[1].staffTop, 451 + 10 - 195 * share, 0.1);
    EXPECT_NEAR(rows[2].staffTop, 852 + 10 - 2 * 195 * share, 0.1);
    EXPECT_DOUBLE_EQ(rows[1].fingeringHeight, 7);
    for (std::size_t r = 1; r < rows.size(); ++r) {
        EXPECT_GE(rows[r].inkTop - rows[r - 1].inkBottom, staffClearance);
        EXPECT_LE(rows[r - 1].bottom, rows[r].top); // each row's room ends where the next one's starts
    }
}

TEST(PageBreak, SystemSetCloseKeepsTheClearanceBetweenMarksAndIsSplitWhenStillTooTall)
{
    std::vector<QRectF> pages{QRectF(0, 0, 794, 1000)};
    const PageFrame frame{&pages, 1.0, 50.0, 50.0};
    // 30 clear at either end: gaps close by 61 - 6 and the last row by 24 only, 1068 stays taller than 900.
    std::vector<LayoutRow> rows{rowAt(50, 400, 30), rowAt(451, 400, 30), rowAt(852, 400, 30)};
    breakSystemsIntoPages(rows, 3, frame);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(rows[1].page, 0u);
    EXPECT_EQ(rows[2].page, 1u);
    EXPECT_NEAR(rows[1].inkTop - rows[0].inkBottom, staffClearance, 1e-9);
    EXPECT_NEAR(rows[1].staffTop, 451 + 10 - 55, 1e-9);
}

TEST(PageBreak, FirstSystemBelowTheTitleIsSetCloseWhenThatKeepsItOnPageOne)
{
    std::vector<QRectF> pages{QRectF(0, 0, 794, 1000)};
    const PageFrame frame{&pages, 1.0, 50.0, 50.0};
    // Below a title ending at 300, 650 are left; two rows of 350 with 60 clear at either end close to 532.
    std::vector<LayoutRow> rows{rowAt(300, 350, 60), rowAt(651, 350, 60)};
    breakSystemsIntoPages(rows, 2, frame);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(rows[0].page, 0u);
    EXPECT_EQ(rows[1].page, 0u);
    EXPECT_DOUBLE_EQ(rows[0].top, 300);
    EXPECT_LE(rows[1].bottom, 950);
    EXPECT_GE(rows[1].inkTop - rows[0].inkBottom, staffClearance);
}

TEST(PageBreak, SystemThatFitsAPageKeepsItsSpacingWhenItMoves)
{
    std::vector<QRectF> pages{QRectF(0, 0, 794, 1000)};
    const PageFrame frame{&pages, 1.0, 50.0, 50.0};
    // The first system fills most of page 1; the second could close up to fit below it but moves whole instead.
    std::vector<LayoutRow> rows{rowAt(50, 300, 60), rowAt(351, 300, 60), rowAt(663, 150, 60), rowAt(814, 150, 60)};
    breakSystemsIntoPages(rows, 2, frame);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(rows[2].page, 1u);
    EXPECT_DOUBLE_EQ(rows[2].top, 1010 + 50);
    EXPECT_DOUBLE_EQ(rows[3].top, 1010 + 50 + 150 + 1);
    EXPECT_DOUBLE_EQ(rows[1].top, 351);
}

TEST(PageBreak, ASystemStandsInTheRoomUnderTheDipsOfTheSystemAboveOnlyOnItsPage)
{
    // A system of one row from 50 to 350 whose last 40 units are room under a dip, which the label band of the next
    // system holds where it follows on the same page: that system stands from 310 where it fits under it, even
    // where it would not fit from 350; on the next page the row above keeps its whole room.
    struct Case {
        const char* name;
        double height; // of the next system
        std::uint64_t page;
        double top;
        double bottomAbove;
    };
    const Case cases[] = {
        {"follows on its page", 300, 0, 310, 310},
        {"fits only in the room held", 620, 0, 310, 310},
        {"goes to the next page", 700, 1, 1010 + 50, 350},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QRectF> pages{QRectF(0, 0, 794, 1000)};
        const PageFrame frame{&pages, 1.0, 50.0, 50.0};
        std::vector<LayoutRow> rows{rowAt(50, 300), rowAt(350, c.height)};
        rows[0].heldByNext = 40;
        const double y = breakSystemsIntoPages(rows, 1, frame);
        EXPECT_EQ(rows[0].page, 0u);
        EXPECT_EQ(rows[1].page, c.page);
        EXPECT_DOUBLE_EQ(rows[1].top, c.top);
        EXPECT_DOUBLE_EQ(rows[1].bottom, c.top + c.height);
        EXPECT_DOUBLE_EQ(rows[0].bottom, c.bottomAbove);
        EXPECT_DOUBLE_EQ(y, rows[1].bottom);
    }
}

TEST(PageBreak, LastStavesOfASplitSystemAreFollowedByTheNextSystem)
{
    std::vector<QRectF> pages{QRectF(0, 0, 794, 1000)};
    const PageFrame frame{&pages, 1.0, 50.0, 50.0};
    // A system of three rows of 400 that cannot close is split: its third row opens page 2 (1060 to 1460). The
    // next system, two rows of 300, fits the 490 left below it once closed up (601 - 115 - 54 = 432).
    std::vector<LayoutRow> rows{rowAt(50, 400), rowAt(451, 400), rowAt(852, 400), rowAt(1264, 300, 60),
                                rowAt(1565, 300, 60)};
    breakSystemsIntoPages(rows, 3, frame);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(rows[2].page, 1u);
    EXPECT_DOUBLE_EQ(rows[2].top, 1060);
    EXPECT_EQ(rows[3].page, 1u);
    EXPECT_EQ(rows[4].page, 1u);
    EXPECT_LE(rows[4].bottom, 1960);
}

TEST(PageBreak, UnusedRoomOverTheTablatureClosesToo)
{
    std::vector<QRectF> pages{QRectF(0, 0, 794, 1000)};
    const PageFrame frame{&pages, 1.0, 50.0, 50.0};
    // Two rows of 460 (921) on a page of 900, their marks at their very ends: only the 30 over each tablature can
    // go, 21 of the 60.
    std::vector<LayoutRow> rows{rowAt(50, 460), rowAt(511, 460)};
    for (LayoutRow& row : rows)
        row.tabRoom = 30;
    breakSystemsIntoPages(rows, 2, frame);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(rows[1].page, 0u);
    const double share = 21.0 / 60.0;
    EXPECT_NEAR(rows[0].tabTop, 50 + 50 - 30 * share, 0.1);
    EXPECT_DOUBLE_EQ(rows[0].staffTop, 60);  // the notation stays where it was
    EXPECT_NEAR(rows[1].staffTop, 511 + 10 - 30 * share, 0.1);
    EXPECT_NEAR(rows[1].tabTop, 511 + 50 - 60 * share, 0.1);
    EXPECT_NEAR(rows[1].bottom, 950, 0.1);
}

// Systems of `perSystem` rows of the given heights, their marks at their very ends, stacked from y 50 as the row
// layout stacks them: 1 apart inside a system, 12 between systems.
std::vector<LayoutRow> stackedSystems(const std::vector<double>& heights, std::size_t perSystem)
{
    std::vector<LayoutRow> rows;
    double y = 50;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        if (i > 0)
            y += i % perSystem == 0 ? 12 : 1;
        rows.push_back(rowAt(y, heights[i]));
        y += heights[i];
    }
    return rows;
}

TEST(PageBreak, ATallSystemWhoseMarksArePaintedCloserThanEstimatedFitsAPage)
{
    std::vector<QRectF> pages{QRectF(0, 0, 794, 1000)};
    const PageFrame frame{&pages, 1.0, 50.0, 50.0};
    // Three rows of 400 estimated with 30 clear at either end close only to 1068, more than the page's 900. As
    // painted, 80 are clear at either end: 1202 less 74 over the first row's marks, 155 in each gap and 74 under the
    // last row's is 744.
    std::vector<LayoutRow> rows{rowAt(50, 400, 30), rowAt(451, 400, 30), rowAt(852, 400, 30)};
    std::vector<std::pair<std::size_t, std::size_t>> measured;
    const MeasureInk paint = [&](std::size_t first, std::size_t end) {
        measured.emplace_back(first, end);
        for (std::size_t r = first; r < end; ++r) {
            rows[r].inkTop = rows[r].top + 80;
            rows[r].inkBottom = rows[r].bottom - 80;
        }
        return true;
    };
    breakSystemsIntoPages(rows, 3, frame, {}, paint);
    ASSERT_EQ(measured.size(), 1u);
    EXPECT_EQ(measured.front(), std::make_pair(std::size_t{0}, std::size_t{3}));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(rows[2].page, 0u);
    EXPECT_DOUBLE_EQ(rows[0].top, 50); // the first row keeps its top, its marks rise to 6 under it
    EXPECT_GE(rows[0].inkTop - rows[0].top, staffClearance - 1e-9);
    EXPECT_GE(rows[1].inkTop - rows[0].inkBottom, staffClearance - 1e-9);
    EXPECT_LE(rows[2].bottom, 950 + 1e-9);

    // A system that fits by the estimate is never painted for it.
    measured.clear();
    pages.resize(1);
    rows = {rowAt(50, 400, 30), rowAt(451, 400, 30)};
    breakSystemsIntoPages(rows, 2, frame, {}, paint);
    EXPECT_TRUE(measured.empty());
}

TEST(PageBreak, ASystemTallerThanAPageStartsOnANewPageWhenThatSavesATurn)
{
    // Four rows of 300 cannot close: from the top of a page (900 of room) the first three take 902, so the fourth
    // turns over once. Under a first system that leaves 349, two rows of it would turn over: it starts on page 2.
    // Under one that leaves 649, two rows stand there and the other two on page 2, one turn as well: it stays.
    struct Case {
        const char* name;
        double firstRows; // the heights of the four rows of the first system
        std::uint64_t opensOn;
        std::uint64_t endsOn;
    };
    const Case cases[] = {
        {"349 left", 137, 1, 2},
        {"649 left", 62, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QRectF> pages{QRectF(0, 0, 794, 1000)};
        const PageFrame frame{&pages, 1.0, 50.0, 50.0};
        std::vector<LayoutRow> rows =
            stackedSystems({c.firstRows, c.firstRows, c.firstRows, c.firstRows, 300, 300, 300, 300}, 4);
        breakSystemsIntoPages(rows, 4, frame);
        EXPECT_EQ(rows[3].page, 0u);
        EXPECT_EQ(rows[4].page, c.opensOn);
        EXPECT_EQ(rows[7].page, c.endsOn);
    }
}

}
