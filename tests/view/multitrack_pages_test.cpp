// Printed multitrack pages of real scores, read as a band reads a full score: the staves of one system stand on
// one page, and what belongs to the whole score is written once per system rather than over every staff.
#include "painted_score.h"

#include <gtest/gtest.h>

#include <string>

namespace tesk::testing {
namespace {

struct SystemsCase {
    const char* name;
    const char* file;
    std::set<int> excluded;
    int fittingSystems;  // at least this many systems fit on a page
};

TEST(MultitrackPages, ASystemThatFitsOnAPageIsNeverSplit)
{
    const SystemsCase cases[] = {
        {"nightwish, all eleven tracks", "gp5/nightwish.gp5", {}, 8},
        {"full song, all eleven tracks", "gpx/full-song.gpx", {}, 3},
        {"full song, first five tracks", "gpx/full-song.gpx", {5, 6, 7, 8, 9, 10}, 25},
    };
    for (const SystemsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PaintedScore printed = printCorpusScore(c.file, 0, true, c.excluded);
        const ScorePage& page = *printed.page;
        const std::size_t perSystem = page.visibleTracks().size();
        ASSERT_EQ(perSystem, 11 - c.excluded.size());
        const double room = page.pages.front().height() - page.topMargin - page.bottomMargin;
        int fitting = 0;
        for (std::size_t first = 0; first < page.rows.size(); first += perSystem) {
            const std::size_t end = std::min(page.rows.size(), first + perSystem);
            double height = 0;
            for (std::size_t r = first; r < end; ++r)
                height += page.rows[r].bottom - page.rows[r].top + (r > first ? 1 : 0);
            if (height > room)
                continue;  // taller than a page: the one system that must be split
            ++fitting;
            for (std::size_t r = first + 1; r < end; ++r)
                EXPECT_EQ(page.rows[r].page, page.rows[first].page)
                    << "system of bar " << page.measureRows[first].front().bar + 1 << ": staff " << r - first + 1
                    << " left on another page";
        }
        EXPECT_GE(fitting, c.fittingSystems);
    }
}

TEST(MultitrackPages, TheOpeningTempoGoesOverWithTheFirstSystem)
{
    // Eleven staves do not fit below the title: the first system opens page 2, and its tempo stands over it.
    const PaintedScore printed = printCorpusScore("gp5/nightwish.gp5", 0, true);
    const ScorePage& page = *printed.page;
    ASSERT_FALSE(page.rows.empty());
    ASSERT_EQ(page.rows.front().page, 1u);
    const QRectF sheet = page.pages[1];
    EXPECT_GT(page.firstTempoY, sheet.top() + page.topMargin - 30);
    EXPECT_LT(page.firstTempoY, page.rows.front().staffTop - 15);
}

// The row whose band above its staves holds a y: from the row before it (or the top of its page) down to its
// first staff.
int rowAbove(const ScorePage& page, double y)
{
    for (std::size_t r = 0; r < page.rows.size(); ++r) {
        const LayoutRow& row = page.rows[r];
        const bool opensPage = r == 0 || page.rows[r - 1].page != row.page;
        const double from = opensPage ? page.pages[row.page].top() : page.rows[r - 1].bottom;
        if (y >= from && y <= row.staffTop)
            return static_cast<int>(r);
    }
    return -1;
}

struct OnceCase {
    const char* name;
    const char* file;
    QString text;       // the marker, credit or tempo text that belongs to the whole score
    bool startsWith;    // a tempo mark's text starts with "= " and goes on with its number
    int expectedCount;  // how many times it is written, -1 when any number of times
};

TEST(MultitrackPages, ScoreWideMarksAndTextsStandOnceAboveTheTopStaff)
{
    const OnceCase cases[] = {
        {"a credit every track carries on its first beat", "gp5/nightwish.gp5",
         "Tab made by Marcelo D\u00edaz (MrMadiso)", false, 1},
        {"the first section marker", "gpx/full-song.gpx", "Tab made by Marcelo D\u00edaz (MrMadiso)", false, 1},
        {"a section marker", "gp4/fade-to-black.gp4", "Intro", false, 1},
        {"tempo marks", "gp4/fade-to-black.gp4", "= ", true, -1},
    };
    for (const OnceCase& c : cases) {
        SCOPED_TRACE(c.name);
        PaintedScore printed = printCorpusScore(c.file, 0, true);
        paintAllPages(printed);
        const ScorePage& page = *printed.page;
        const std::size_t perSystem = page.visibleTracks().size();
        ASSERT_GT(perSystem, 1u);
        int count = 0;
        for (const PaintRecord& record : printed.records) {
            const QString text = record.text.trimmed();
            // Left of the staves stand the track names, one of which may be the marker's word.
            if (record.kind != PaintRecord::Text || record.bounds.x() < page.leftMargin ||
                (c.startsWith ? !text.startsWith(c.text) : text != c.text))
                continue;
            ++count;
            const int row = rowAbove(page, record.bounds.y());
            EXPECT_GE(row, 0) << "written inside the staves at y " << record.bounds.y();
            EXPECT_EQ(row % static_cast<int>(perSystem), 0)
                << '"' << text.toStdString() << "\" written over staff " << row % static_cast<int>(perSystem) + 1
                << " of its system";
        }
        if (c.expectedCount >= 0)
            EXPECT_EQ(count, c.expectedCount);
        else
            EXPECT_GT(count, 0);
    }
}

}
}
