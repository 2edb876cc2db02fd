// A paint draws every row whose ink shows in the area it paints: a strip over a row's top, as scrolling up
// uncovers it, shows the bar numbers standing there, and a strip under a row the dips of its tremolo bars; no row of
// a corpus page draws beyond the reach the page gives it.
#include "painted_score.h"

#include "view/row_ink.h"
#include "view/row_reach.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <functional>
#include <set>
#include <string>

namespace tesk::testing {
namespace {

// The texts a paint of `strip` draws whose glyphs meet the strip.
std::set<QString> textsShownIn(ScorePage& page, const QRectF& strip)
{
    RecordingPaintDevice device(2000, 1000000);
    {
        QPainter painter(&device);
        page.paintScore(painter, strip);
    }
    std::set<QString> shown;
    for (const PaintRecord& record : device.records())
        if (record.kind == PaintRecord::Text && textBox(record).intersects(strip))
            shown.insert(record.text);
    return shown;
}

TEST(RowReach, APaintDrawsEveryRowWhoseInkShowsInItsArea)
{
    struct Case {
        const char* name;
        const char* file;
        int track;
        bool hideTab;
        // The row and the strip beside it, in page units.
        std::function<std::size_t(const ScorePage&)> row;
        std::function<QRectF(const LayoutRow&)> strip;
        std::set<QString> shown;
    };
    const auto firstRowOfPage2 = [](const ScorePage& page) {
        std::size_t r = 0;
        while (r < page.rows.size() && page.rows[r].page == 0)
            ++r;
        return r;
    };
    const Case cases[] = {
        // The first system of page 2 opens with chords whose sharps stand over the staff, and the numbers of bars
        // 41 to 45 and 47 to 49 stand over them, over the system's top; 46 stands just under it.
        {"the numbers over canon.gp5's page 2 of track 3", "gp5/canon.gp5", 2, false, firstRowOfPage2,
         [](const LayoutRow& row) { return QRectF(0, row.top - 16, 2000, 15.5); },
         {"41", "42", "43", "44", "45", "47", "48", "49"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto page = windowPage(std::make_shared<const Score>(gp::readFile(corpusFolder() + "/" + c.file)),
                                     c.track, false, c.hideTab);
        const std::size_t row = c.row(*page);
        ASSERT_LT(row, page->rows.size());
        const LayoutRow& beside = page->rows[row];
        const QRectF strip = c.strip(beside);
        ASSERT_FALSE(strip.intersects(QRectF(0, beside.top, 2000, beside.bottom - beside.top)))
            << "the strip lies beside the row";
        EXPECT_EQ(textsShownIn(*page, strip), c.shown);
    }
}

// Every row of every corpus page, in the window's views: what it paints stays within the reach the page gives it,
// so that a paint of any area the row's ink shows in draws the row.
class RowReachCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(RowReachCorpus, EveryRowsInkLiesWithinItsReach)
{
    std::shared_ptr<const Score> score;
    try {
        score = std::make_shared<const Score>(gp::readFile(corpusFolder() + "/" + QString::fromStdString(GetParam())));
    } catch (const std::exception& error) {
        GTEST_SKIP() << GetParam() << " is refused, as tested elsewhere: " << error.what();
    }
    struct View {
        const char* name;
        bool hideNotation;
        bool hideTab;
        ScreenLayout layout;
        bool multitrack;
    };
    const View views[] = {
        {"page", false, false, ScreenLayout::Page, false},
        {"page, notation hidden", true, false, ScreenLayout::Page, false},
        {"page, tablature hidden", false, true, ScreenLayout::Page, false},
        {"multitrack", false, false, ScreenLayout::Page, true},
        {"multitrack, tablature hidden", false, true, ScreenLayout::Page, true},
        {"vertical", false, false, ScreenLayout::Vertical, false},
        {"vertical, notation hidden", true, false, ScreenLayout::Vertical, false},
        {"vertical, tablature hidden", false, true, ScreenLayout::Vertical, false},
        {"horizontal", false, false, ScreenLayout::Horizontal, false},
        {"horizontal, notation hidden", true, false, ScreenLayout::Horizontal, false},
        {"horizontal, tablature hidden", false, true, ScreenLayout::Horizontal, false},
    };
    for (const View& view : views) {
        const int tracks = view.multitrack ? 1 : static_cast<int>(score->tracks.size());
        for (int track = 0; track < tracks; ++track) {
            const auto page = windowPage(score, track, view.hideNotation, view.hideTab, view.layout, view.multitrack);
            for (std::size_t r = 0; r < page->rows.size(); ++r) {
                const std::optional<layout::RowInk> ink = layout::paintedRowInk(*page, r);
                if (!ink)
                    continue;
                double top = ink->top;
                double bottom = ink->bottom;
                // On a page what reaches past its edges is cut.
                if (page->pageBottomsApply() && page->rows[r].page < page->pages.size()) {
                    const QRectF& sheet = page->pages[static_cast<std::size_t>(page->rows[r].page)];
                    top = std::max(top, sheet.top());
                    bottom = std::min(bottom, sheet.bottom());
                }
                const layout::RowReach reach = layout::rowReach(*page, r);
                EXPECT_GE(top, reach.top) << view.name << ", track " << track << ", row " << r;
                EXPECT_LE(bottom, reach.bottom) << view.name << ", track " << track << ", row " << r;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, RowReachCorpus, ::testing::ValuesIn(corpusScoreFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return corpusTestName(info.index, info.param);
                         });

TEST(RowReachCorpus, TheCorpusIsThere)
{
    EXPECT_GE(corpusScoreFiles().size(), 10u) << "no corpus scores in " << corpusFolder().toStdString()
                                              << "; set TESK_CORPUS";
}

}
}
