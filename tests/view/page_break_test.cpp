#include "view/page_break.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace tesk::layout;

LayoutRow rowAt(double top, double height)
{
    LayoutRow row;
    row.top = top;
    row.staffTop = top + 10;
    row.tabTop = top + 50;
    row.bottom = top + height;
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

}
