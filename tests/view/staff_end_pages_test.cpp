// Real pages whose marks at the end of a row once ran past the end of its staves, on a page over its edge: each now
// stands whole inside the staves, in its own row, over the bar it belongs to.
#include "page_ink.h"
#include "painted_score.h"

#include <gtest/gtest.h>

namespace tesk::testing {
namespace {

TEST(StaffEndPages, AMarkAtTheEndOfARowStandsWholeOverItsBar)
{
    struct Case {
        const char* name;
        const char* file;
        int track;
        bool hideNotation;
        bool hideTab;
        int bar;          // the bar the mark belongs to, the last of its row
        const char* text; // what the mark writes
        bool widerThanItsBar = false; // then it reaches back over the bar before, ending where the staves end
    };
    const Case cases[] = {
        {"canon.gp5, third track: the tempo change heard at the end of bar 221", "gp5/canon.gp5", 2, false, false,
         221, "= 76"},
        {"the same with the notation hidden", "gp5/canon.gp5", 2, true, false, 221, "= 76"},
        {"the same with the tablature hidden", "gp5/canon.gp5", 2, false, true, 221, "= 76"},
        {"canon.gp5, fifth track: the same change", "gp5/canon.gp5", 4, false, false, 221, "= 76"},
        {"faulty.gp, second track: the whammy bar's text on bar 82's last beat", "gp/faulty.gp", 1, false, false, 82,
         "Whammy Down"},
        {"fade-to-black.gp4, ninth track: the section marker of bar 162", "gp4/fade-to-black.gp4", 8, false, false,
         162, "Solo de Guitare", true},
        {"beaming-mode.gp: the beat text on the last beat of the song", "gp/beaming-mode.gp", 0, false, false, 6,
         "Invert to up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintedScore painted;
        painted.score = std::make_shared<const Score>(gp::readFile(corpusFolder() + "/" + c.file));
        painted.page = windowPage(painted.score, c.track, c.hideNotation, c.hideTab);
        paintAllPages(painted);
        const ScorePage* page = painted.page.get();
        const BarPlace bar = barPlace(*page, c.bar);
        ASSERT_NE(bar.row, nullptr);
        std::size_t row = 0;
        while (&page->rows[row] != bar.row)
            ++row;
        const std::vector<MeasureBox>& boxes = page->measureRows[row];
        ASSERT_EQ(&boxes.back(), bar.box) << "the bar ends its row";
        const double staffEnd = page->systemLeft + boxes.back().x + boxes.back().width;
        int found = 0;
        for (const PaintRecord& record : painted.records) {
            if (record.kind != PaintRecord::Text || record.text != QLatin1String(c.text) ||
                record.bounds.y() < bar.row->top || record.bounds.y() > bar.row->bottom)
                continue;
            ++found;
            const QRectF box = tightTextBox(record);
            EXPECT_LE(box.right(), staffEnd + 0.5) << "ends inside the staves";
            if (c.widerThanItsBar)
                EXPECT_GT(box.right(), staffEnd - 1.5) << "ends where the staves end";
            else
                EXPECT_GE(box.left(), bar.left) << "stands over its bar";
        }
        EXPECT_EQ(found, 1) << "written once, in the row of its bar";
    }
}

}
}
