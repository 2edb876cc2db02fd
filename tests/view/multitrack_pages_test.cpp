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

}
}
