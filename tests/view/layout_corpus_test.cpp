/*
 * Lays out the scores found in a corpus folder in a range of view modes and checks rules that hold
 * whatever the music is. The test walks the folder, reads each file into a shared score, and for
 * each mode gives a new ScorePage its flags, then the score, then one track after another to lay
 * out. After each pass checkInvariants reads the resulting rows, boxes and pages: bars touch,
 * justified systems reach the right margin, and rows stay on their page. The first failure ends
 * the run, with file, mode and row named by the scoped traces.
 */
#include "view/score_page.h"
#include "view/measure_width.h"

#include "formats/gp/read_score.h"
#include "view/gui_test_main.h"
#include "tests/common/corpus_folder.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFileInfo>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct Mode {
    const char* name;
    bool paged, print, vertical, horizontal, multitrack;
};

// The flags follow the member order of Mode. Print is paged layout with the print flag added, and
// parchment is what remains with the flags all off.
constexpr Mode modes[] = {
    {"page", true, false, false, false, false},     {"print", true, true, false, false, false},
    {"parchment", false, false, false, false, false}, {"vertical", false, false, true, false, false},
    {"horizontal", false, false, false, true, false}, {"multitrack page", true, false, false, false, true},
    {"multitrack vertical", false, false, true, false, true},
};

// What every laid-out page must satisfy, whatever the score.
void checkInvariants(const ScorePage& page, const Mode& mode)
{
    const bool justified = !mode.horizontal;
    for (std::size_t r = 0; r < page.measureRows.size(); ++r) {
        const auto& boxes = page.measureRows[r];
        SCOPED_TRACE("row " + std::to_string(r));
        for (std::size_t i = 1; i < boxes.size(); ++i)
            ASSERT_NEAR(boxes[i - 1].x + boxes[i - 1].width, boxes[i].x, 1e-6) << "boxes touch end to end";
        // With several tracks shown a system takes one row per track, so the last system is the
        // last perSystem rows. With 6 rows and 3 tracks, rows 3 to 5 are exempt from the margin
        // check, since 3 + 3 >= 6.
        const std::size_t perSystem = mode.multitrack ? std::max<std::size_t>(page.visibleTracks().size(), 1) : 1;
        const bool lastSystem = r + perSystem >= page.measureRows.size();
        if (justified && !boxes.empty() && !lastSystem) {
            const double end = boxes.back().x + boxes.back().width;
            // A line before a change of time keeps room after its last bar line for the new time signature.
            const auto& bars = page.score->tracks[static_cast<std::size_t>(page.rowTracks[r])].measures;
            // The bar after the row's last one; next - 1 is therefore that last bar itself. The
            // size check below keeps a row ending on the track's final bar from reading past it.
            const auto next = static_cast<std::size_t>(boxes.back().bar) + 1;
            const bool timeChanges = next < bars.size() && (bars[next].numerator != bars[next - 1].numerator ||
                                                           bars[next].denominator != bars[next - 1].denominator);
            const double margin = page.rowsWidth - (timeChanges ? tesk::engraving::timeSignatureRoom : 0.0);
            // A system whose fixed room alone overfills the row cannot be compressed to the margin.
            if (end > margin + 0.5) {
                EXPECT_EQ(boxes.size(), 1u) << "only a single overfull bar may pass the right margin";
            } else if (!mode.multitrack || !timeChanges) {
                EXPECT_NEAR(end, margin, 0.5) << "justified systems end at the right margin";
            }
        }
    }
    if (mode.paged) {
        for (std::size_t r = 0; r < page.rows.size(); ++r) {
            const LayoutRow& row = page.rows[r];
            ASSERT_LT(row.page, page.pages.size());
            const double limit = page.pages[row.page].bottom() - page.bottomMargin;
            // A row may exceed the room between the margins only if it is the first on its page. A
            // tall row placed after another one is still held to the page bottom.
            const bool opensPage = r == 0 || page.rows[r - 1].page != row.page;
            const double room = limit - (page.pages[row.page].y() + page.topMargin);
            if (opensPage && row.bottom - row.top > room)
                continue; // taller than a page: it stands alone
            EXPECT_LE(row.bottom, limit + 1e-6) << "row " << r << " crosses the page bottom";
        }
    }
}

TEST(LayoutCorpus, EveryTrackOfEveryScoreLaysOutInEveryMode)
{
    tesk::testing::guiApplication();
    const QString folder = corpusFolder();
    ASSERT_TRUE(QFileInfo(folder).isDir()) << "No corpus at " << folder.toStdString() << " (set TESK_CORPUS)";
    const QString family = tesk::testing::musicFamily();
    int scores = 0;
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.endsWith(".md"))
            continue;
        std::shared_ptr<const tesk::Score> score;
        // Only the reading stands inside the try block, so an exception from the layout below is
        // not mistaken for an unreadable file.
        try {
            score = std::make_shared<const tesk::Score>(tesk::gp::readFile(path));
        } catch (const std::exception&) {
            continue; // files the readers refuse are their tests' business
        }
        ++scores;
        SCOPED_TRACE(path.toStdString());
        const int tracks = static_cast<int>(score->tracks.size());
        for (const Mode& mode : modes) {
            SCOPED_TRACE(mode.name);
            // A new page for each mode keeps caches and results of one mode out of the next, while
            // the tracks within a mode share the page as they do when a user switches between
            // them.
            ScorePage page;
            page.musicFontFamily = family;
            page.pagedLayout = mode.paged;
            page.printLayout = mode.print;
            page.verticalLayout = mode.vertical;
            page.horizontalLayout = mode.horizontal;
            page.multitrack = mode.multitrack;
            page.setScore(score);
            // A score without tracks still gets one pass, with track 0 asked for.
            for (int t = 0; t < std::max(tracks, 1); ++t) {
                if (mode.multitrack && t > 0)
                    break; // every track is on every system already
                page.setCurrentTrack(t);
                page.relayout(false);
                ASSERT_EQ(page.layoutError, "") << "track " << t;
                checkInvariants(page, mode);
                // A failed ASSERT inside checkInvariants only leaves that function, so the loop
                // has to look for failures itself and stop.
                if (::testing::Test::HasFailure())
                    return;
            }
        }
    }
    // Without this an empty folder, or one where no file could be read, would pass with nothing
    // tested.
    EXPECT_GT(scores, 0);
}

}
