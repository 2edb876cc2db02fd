// Printed multitrack pages of real scores, read as a band reads a full score: the staves of one system stand on
// one page, and what belongs to the whole score is written once per system rather than over every staff.
#include "painted_score.h"

#include "view/row_ink.h"

#include <gtest/gtest.h>

#include <string>

namespace tesk::testing {
namespace {

// The staves of one system, as a reader finds them on the pages.
struct System {
    std::size_t first = 0, end = 0; // its rows
    int bar = 0;                    // its first bar, counted from 1
    bool split = false;             // its staves stand on more than one page
};

std::vector<System> systemsOf(const ScorePage& page)
{
    std::vector<System> systems;
    const std::size_t perSystem = page.visibleTracks().size();
    for (std::size_t first = 0; first < page.rows.size(); first += perSystem) {
        System system{first, std::min(page.rows.size(), first + perSystem), page.measureRows[first].front().bar + 1};
        for (std::size_t r = first; r < system.end; ++r)
            system.split = system.split || page.rows[r].page != page.rows[first].page;
        systems.push_back(system);
    }
    return systems;
}

// The y of the last line of a row's lowest staff, and of the first line of its highest.
double lastLineOf(const ScorePage& page, std::size_t r)
{
    ScorePage& shown = const_cast<ScorePage&>(page);
    const int t = page.rowTracks[r];
    shown.applyTrackDisplay(t);
    const int strings = page.score->tracks[static_cast<std::size_t>(t)].stringCount;
    return page.showTab ? page.rows[r].tabTop + (strings - 1) * page.tabLineSpacing
                        : page.rows[r].staffTop + 4 * page.staffSpace;
}

struct SystemsCase {
    const char* name;
    const char* file;
    std::set<int> excluded;
    std::set<int> whole; // first bars of systems once split, whose staves a page holds with room to spare
};

const SystemsCase systemsCases[] = {
    {"nightwish, all eleven tracks", "gp5/nightwish.gp5", {}, {38}},
    // Its system of bar 29 is taller than a page, its timpani, strings and voices written where the file says.
    {"full song, all eleven tracks", "gpx/full-song.gpx", {}, {13}},
    {"full song, first five tracks", "gpx/full-song.gpx", {5, 6, 7, 8, 9, 10}, {}},
};

// How tall a system's staves stand at their closest: each row as tall as what the painter draws for it (its
// staves and everything on them, the mix-table icons under or over it and the tempo marks over the top staff;
// the track names left of the staves aside), with the least white engravers leave between two staves' marks, and
// as much over the first staff's and under the last staff's, apart from what stands before and after them.
double closestHeight(PaintedScore& printed, const System& system)
{
    ScorePage& page = *printed.page;
    const double white = 6.0;
    double height = white * static_cast<double>(system.end - system.first + 1);
    for (std::size_t r = system.first; r < system.end; ++r) {
        const LayoutRow& row = page.rows[r];
        RecordingPaintDevice device(2000, 1000000);
        {
            QPainter painter(&device);
            painting::paintRow(page, painter, r, page.pages[row.page], false);
        }
        double top = row.staffTop, bottom = lastLineOf(page, r);
        for (const PaintRecord& record : device.records()) {
            const bool text = record.kind == PaintRecord::Text;
            if (text && record.text.trimmed().isEmpty())
                continue;
            // A stroke's ink reaches half the pen's width beyond the line it follows.
            const double pen = text || record.pen.style() == Qt::NoPen ? 0.0 : record.pen.widthF() / 2;
            const QRectF box = text ? textBox(record) : record.bounds.adjusted(-pen, -pen, pen, pen);
            top = std::min(top, box.top());
            bottom = std::max(bottom, box.bottom());
        }
        const auto onRow = [&](std::int64_t p, double y) {
            return static_cast<std::uint64_t>(p) == row.page && y >= row.top && y < row.bottom;
        };
        for (const auto& icon : page.mixMarkers)
            if (onRow(icon.page, icon.rect.center().y())) {
                top = std::min(top, icon.rect.top());
                bottom = std::max(bottom, icon.rect.bottom());
            }
        for (const auto& mark : page.tempoMarks)
            if (onRow(mark.page, mark.y))
                top = std::min(top, mark.y);
        height += bottom - top;
    }
    page.applyTrackDisplay(page.currentTrack);
    return height;
}

TEST(MultitrackPages, OnlyASystemTooTallForAPageIsSplit)
{
    // Eleven staves of a band score set close, as engravers set a full score: nearly every system fits on a page.
    for (const SystemsCase& c : systemsCases) {
        SCOPED_TRACE(c.name);
        PaintedScore printed = printCorpusScore(c.file, 0, true, c.excluded);
        ScorePage& page = *printed.page;
        ASSERT_EQ(page.visibleTracks().size(), 11 - c.excluded.size());
        const double room = page.pages.front().height() - page.topMargin - page.bottomMargin;
        for (const System& system : systemsOf(page)) {
            if (system.split) {
                EXPECT_GT(closestHeight(printed, system), room) << "the system of bar " << system.bar << " is split";
            }
            if (c.whole.count(system.bar) > 0) {
                EXPECT_FALSE(system.split) << "the system of bar " << system.bar;
            }
        }
    }
}

TEST(MultitrackPages, EveryPageButTheLastIsAtLeastHalfFull)
{
    for (const SystemsCase& c : systemsCases) {
        SCOPED_TRACE(c.name);
        const PaintedScore printed = printCorpusScore(c.file, 0, true, c.excluded);
        const ScorePage& page = *printed.page;
        const std::vector<System> systems = systemsOf(page);
        const double room = page.pages.front().height() - page.topMargin - page.bottomMargin;
        for (std::size_t p = 0; p + 1 < page.pages.size(); ++p) {
            // From the top of the first staff group on the page (the title above it counts as filled) down to the
            // bottom of the last.
            double top = p == 0 ? page.pages[p].top() + page.topMargin : -1;
            double bottom = p == 0 ? page.titleBottom : 0;
            std::size_t nextRow = 0;
            for (std::size_t r = 0; r < page.rows.size(); ++r)
                if (page.rows[r].page == p) {
                    top = top < 0 ? page.rows[r].top : top;
                    bottom = page.rows[r].bottom;
                    nextRow = r + 1;
                }
            ASSERT_GE(top, 0) << "page " << p + 1 << " holds no staff";
            if (bottom - top >= room / 2)
                continue;
            // A page less than half full is right only when the system after it could not stand below its last
            // staff: that system fills the next page.
            ASSERT_LT(nextRow, page.rows.size());
            ASSERT_EQ(nextRow % page.visibleTracks().size(), 0u)
                << "page " << p + 1 << " ends in the middle of a system with room to spare";
            const System& next = systems[nextRow / page.visibleTracks().size()];
            const double nextHeight = page.rows[next.end - 1].bottom - page.rows[next.first].top;
            EXPECT_FALSE(next.split) << "page " << p + 1;
            EXPECT_GT(nextHeight, page.pages[p].bottom() - page.bottomMargin - bottom)
                << "page " << p + 1 << " is " << int(100 * (bottom - top) / room)
                << "% full though the system of bar " << next.bar << " fits below";
        }
    }
}

TEST(MultitrackPages, StavesSetCloseKeepTheirMarksApart)
{
    // What hangs under a staff (fret numbers, let-ring and palm-mute labels, lyrics, low notes) and what stands
    // over the next (bar numbers, high notes, texts) never meet, however close the staves are set.
    for (const SystemsCase& c : systemsCases) {
        SCOPED_TRACE(c.name);
        PaintedScore printed = printCorpusScore(c.file, 0, true, c.excluded);
        paintAllPages(printed);
        const ScorePage& page = *printed.page;
        int gaps = 0;
        for (std::size_t r = 0; r + 1 < page.rows.size(); ++r) {
            if (page.rows[r + 1].page != page.rows[r].page || (r + 1) % page.visibleTracks().size() == 0)
                continue;
            ++gaps;
            // The white between the last line of a staff group and the first line of the next.
            const double from = lastLineOf(page, r) + 0.5, to = page.rows[r + 1].staffTop - 0.5;
            ASSERT_LT(from, to) << "staves of rows " << r << " and " << r + 1 << " run into each other";
            // Texts, the music font's signs and the mix-table icons there, the track names left of the staves aside;
            // what hangs under the upper staff is centred over the middle of the room between the two rows' marks,
            // what stands over the lower one under it.
            std::vector<QRectF> texts, signs;
            const double middle = (page.rows[r].inkBottom + page.rows[r + 1].inkTop) / 2;
            const auto apart = [&](const QRectF& a, const QRectF& b) {
                return (a.center().y() < middle) == (b.center().y() < middle) || !a.intersects(b);
            };
            for (const PaintRecord& record : printed.records) {
                const bool text = record.kind == PaintRecord::Text && !record.text.trimmed().isEmpty();
                if (!text && record.kind != PaintRecord::Path && record.kind != PaintRecord::Pixmap)
                    continue;
                const QRectF box = (text ? textBox(record) : record.bounds).adjusted(0.5, 0.5, -0.5, -0.5);
                if (box.bottom() > from && box.top() < to && box.left() >= page.leftMargin)
                    (text ? texts : signs).push_back(box);
            }
            for (std::size_t i = 0; i < texts.size(); ++i) {
                for (std::size_t j = i + 1; j < texts.size(); ++j)
                    EXPECT_TRUE(apart(texts[i], texts[j]))
                        << "texts meet between rows " << r << " and " << r + 1 << " at (" << texts[i].x() << ", "
                        << texts[i].y() << ") and (" << texts[j].x() << ", " << texts[j].y() << ")";
                for (const QRectF& sign : signs)
                    EXPECT_TRUE(apart(texts[i], sign))
                        << "a sign runs into a text between rows " << r << " and " << r + 1 << " at ("
                        << texts[i].x() << ", " << texts[i].y() << ")";
            }
        }
        EXPECT_GT(gaps, 100);
    }
}

TEST(MultitrackPages, TheOpeningTempoStandsOverTheFirstSystem)
{
    // Eleven staves set close fit below the title: the first page opens the music, its tempo over the top staff.
    const PaintedScore printed = printCorpusScore("gp5/nightwish.gp5", 0, true);
    const ScorePage& page = *printed.page;
    ASSERT_FALSE(page.rows.empty());
    ASSERT_EQ(page.rows.front().page, 0u);
    EXPECT_EQ(page.rows[page.visibleTracks().size() - 1].page, 0u);
    EXPECT_GT(page.firstTempoY, page.rows.front().top - 30);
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
