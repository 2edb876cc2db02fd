// Real pages whose marks at the end of a row once ran past the end of its staves, on a page over its edge: each now
// stands whole inside the staves, in its own row, over the bar it belongs to; and a short row whose tempo marks are
// too many to stand side by side over it, which once pushed the first of them past the staves' start and off the
// page: each is written whole over the row.
#include "page_ink.h"
#include "page_marks.h"
#include "painted_score.h"

#include <algorithm>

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

TEST(StaffEndPages, TheTempoMarksOfARowTooShortForThemSideBySideStandWholeOverIt)
{
    // canon.gp5 changes its tempo seven times over bars 220 to 224, at 94, 100, 76, 90, 120, 85 and 90 beats a
    // minute, the last four over bars 222 to 224: marks together wider than the short last row of a track.
    const std::vector<QString> lastFive = {"= 94", "= 100", "= 76", "= 90", "= 120", "= 85", "= 90"};
    const std::vector<QString> lastThree = {"= 90", "= 120", "= 85", "= 90"};
    struct Case {
        const char* name;
        int track;
        bool hideNotation;
        bool hideTab;
        bool print;
        int firstBar; // the row's, the last of the song ending it
        const std::vector<QString>* marks;
    };
    const Case cases[] = {
        {"canon.gp5, ninth track", 8, false, false, false, 220, &lastFive},
        {"the same with the notation hidden", 8, true, false, false, 220, &lastFive},
        {"the same with the tablature hidden", 8, false, true, false, 220, &lastFive},
        {"the same printed", 8, false, false, true, 220, &lastFive},
        {"canon.gp5, fifth track", 4, false, false, false, 222, &lastThree},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintedScore painted = c.print ? printCorpusScore("gp5/canon.gp5", c.track, false) : PaintedScore{};
        if (!c.print) {
            painted.score = std::make_shared<const Score>(gp::readFile(corpusFolder() + "/gp5/canon.gp5"));
            painted.page = windowPage(painted.score, c.track, c.hideNotation, c.hideTab);
        }
        paintAllPages(painted);
        const ScorePage& page = *painted.page;
        const BarPlace bar = barPlace(page, c.firstBar);
        ASSERT_NE(bar.row, nullptr);
        std::size_t row = 0;
        while (&page.rows[row] != bar.row)
            ++row;
        const std::vector<MeasureBox>& boxes = page.measureRows[row];
        ASSERT_EQ(boxes.front().bar, c.firstBar - 1) << "the bar starts the row";
        ASSERT_EQ(boxes.back().bar, 223) << "bar 224 ends the row";
        const double staffStart = page.systemLeft + boxes.front().x;
        const double staffEnd = page.systemLeft + boxes.back().x + boxes.back().width;

        const std::vector<Ink> ink = pageInk(painted.records, page.paperColor, page.musicFontFamily);
        std::vector<PageMark> marks;
        for (const PageMark& mark : pageMarks(ink, scoreMarkTexts(*painted.score)))
            if (mark.kind == "tempo mark" && mark.box.center().y() >= bar.row->top &&
                mark.box.center().y() < bar.row->staffTop) {
                marks.push_back(mark);
            }
        std::vector<QString> read;
        for (const PageMark& mark : marks) {
            read.push_back(mark.label.mid(mark.label.indexOf('=')));
            EXPECT_GE(mark.box.left(), staffStart - 0.5) << mark.label.toStdString() << " starts inside the staff";
            EXPECT_LE(mark.box.right(), staffEnd + 0.5) << mark.label.toStdString() << " ends inside the staff";
            EXPECT_GE(mark.box.left(), 0) << mark.label.toStdString() << " is on the page";
            for (const PageMark& other : marks) {
                if (&other != &mark) {
                    EXPECT_FALSE(mark.box.intersects(other.box))
                        << mark.label.toStdString() << " meets " << other.label.toStdString();
                }
            }
        }
        std::vector<QString> expected = *c.marks;
        std::sort(read.begin(), read.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(read, expected) << "every mark written once, whole, over the row";
    }
}

}
}
