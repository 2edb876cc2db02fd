#pragma once
// A corpus score laid out as printed pages and painted onto a recording device, for tests that read what the
// painter drew where a reader looks: glyph boxes, lines and texts in page units.
#include "gui_test_main.h"
#include "recording_paint_device.h"
#include "same_layout.h"

#include "formats/gp/read_score.h"
#include "tests/common/corpus_folder.h"
#include "view/score_page.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tesk::testing {

struct PaintedScore {
    std::shared_ptr<const Score> score;
    std::unique_ptr<ScorePage> page;
    std::vector<PaintRecord> records;
};

// Paints every page of the laid-out score onto a recording device and keeps the drawing calls, with the outlines
// of the paths when asked.
inline void paintAllPages(PaintedScore& painted, bool keepOutlines = false)
{
    painted.records = pageRecords(*painted.page, keepOutlines);
}

// The score laid out as printed pages, track `track` shown alone, and painted.
inline PaintedScore paintScore(std::shared_ptr<const Score> score, int track = 0)
{
    PaintedScore painted;
    painted.score = std::move(score);
    painted.page = std::make_unique<ScorePage>();
    painted.page->musicFontFamily = musicFamily();
    painted.page->printLayout = true;
    painted.page->zoom = 1.0;
    painted.page->setScore(painted.score);
    painted.page->currentTrack = track;
    painted.page->relayout(false);
    paintAllPages(painted);
    return painted;
}

// The corpus file `relative` (to the corpus folder), track `track` shown alone. A missing file fails the test.
inline PaintedScore paintCorpusScore(const QString& relative, int track = 0)
{
    const QString path = corpusFolder() + "/" + relative;
    EXPECT_TRUE(QFileInfo::exists(path)) << "missing corpus score " << path.toStdString();
    return paintScore(std::make_shared<const Score>(gp::readFile(path)), track);
}

// The score laid out as the print page that PDF export and printing draw, track `track` alone or, with
// `multitrack`, every track but those of `excluded`; nothing painted yet.
inline std::unique_ptr<ScorePage> printPage(std::shared_ptr<const Score> score, int track, bool multitrack,
                                            const std::set<int>& excluded = {})
{
    ScorePage screen;
    screen.musicFontFamily = musicFamily();
    screen.setScore(std::move(score));
    screen.multitrack = multitrack;
    screen.excludedTracks = excluded;
    return createPrintPage(screen, track, true);
}

// The corpus file laid out as the print page that PDF export and printing draw, in the multitrack view when asked
// with the tracks of `excluded` left out; nothing painted yet.
inline PaintedScore printCorpusScore(const QString& relative, int track, bool multitrack,
                                     const std::set<int>& excluded = {})
{
    const QString path = corpusFolder() + "/" + relative;
    EXPECT_TRUE(QFileInfo::exists(path)) << "missing corpus score " << path.toStdString();
    PaintedScore printed;
    printed.score = std::make_shared<const Score>(gp::readFile(path));
    printed.page = printPage(printed.score, track, multitrack, excluded);
    return printed;
}

// How the window lays out a score: as pages, or on one vertical or horizontal screen line.
enum class ScreenLayout { Page, Vertical, Horizontal };

// The score laid out as the main window lays it out on a 1280-unit wide viewport, track `track` shown alone or,
// with `multitrack`, every track.
inline std::unique_ptr<ScorePage> windowPage(std::shared_ptr<const Score> score, int track, bool hideNotation,
                                             bool hideTab, ScreenLayout layout = ScreenLayout::Page,
                                             bool multitrack = false)
{
    auto page = std::make_unique<ScorePage>();
    page->musicFontFamily = musicFamily();
    page->setScore(std::move(score));
    page->currentTrack = track;
    page->multitrack = multitrack;
    page->hideNotation = hideNotation;
    page->hideTab = hideTab;
    page->viewportWidth = 1280;
    page->viewportHeight = 650;
    page->pagedLayout = layout == ScreenLayout::Page;
    page->verticalLayout = layout == ScreenLayout::Vertical;
    page->horizontalLayout = layout == ScreenLayout::Horizontal;
    page->relayout(false);
    return page;
}

// The box a text record covers on the page.
inline QRectF textBox(const PaintRecord& record)
{
    const QPointF origin = record.transform.inverted().map(record.bounds.topLeft());
    return record.transform.mapRect(QFontMetricsF(record.font).tightBoundingRect(record.text).translated(origin));
}

// Where one bar stands: its row and its left and right edges on the page.
struct BarPlace {
    const LayoutRow* row = nullptr;
    const MeasureBox* box = nullptr;
    double left = 0;
    double right = 0;
};

// The place of bar `bar` (1-based, as a reader counts) on the shown track; no row when it is not laid out.
inline BarPlace barPlace(const ScorePage& page, int bar)
{
    for (std::size_t r = 0; r < page.measureRows.size(); ++r)
        for (const MeasureBox& box : page.measureRows[r])
            if (box.bar == bar - 1)
                return {&page.rows[r], &box, page.systemLeft + box.x, page.systemLeft + box.x + box.width};
    return {};
}

// The place of bar `bar` (1-based) on the row of track `track`, in the multitrack view too.
inline BarPlace trackBarPlace(const ScorePage& page, int track, int bar)
{
    for (std::size_t r = 0; r < page.measureRows.size() && r < page.rowTracks.size(); ++r)
        if (page.rowTracks[r] == track)
            for (const MeasureBox& box : page.measureRows[r])
                if (box.bar == bar - 1)
                    return {&page.rows[r], &box, page.systemLeft + box.x, page.systemLeft + box.x + box.width};
    return {};
}

// The filled glyphs and other records of a kind drawn inside [left, right] x [top, bottom] (bounds meeting it).
inline std::vector<PaintRecord> recordsWithin(const std::vector<PaintRecord>& records, PaintRecord::Kind kind,
                                              const QRectF& area)
{
    std::vector<PaintRecord> found;
    for (const PaintRecord& record : records)
        if (record.kind == kind && record.bounds.intersects(area))
            found.push_back(record);
    return found;
}

// The glyphs, lines, beams and texts painted meeting an area (not the paper of the pages), with what each is for a
// failure message; the records `except` is true for are left out. A path whose outline was kept meets the area
// only where its outline does, not merely its box.
inline std::vector<std::pair<QRectF, std::string>> inkWithin(const std::vector<PaintRecord>& records,
                                                             const QRectF& area,
                                                             const std::function<bool(const PaintRecord&)>& except)
{
    std::vector<std::pair<QRectF, std::string>> ink;
    for (const PaintRecord& record : records) {
        if (except(record) || (record.kind == PaintRecord::Rect && record.bounds.width() > 300))
            continue;
        const QRectF box = record.kind == PaintRecord::Text ? textBox(record) : record.bounds;
        const bool meets = box.intersects(area) && (record.outline.isEmpty() || record.outline.intersects(area));
        if (meets && !(record.kind == PaintRecord::Text && record.text.trimmed().isEmpty()))
            ink.emplace_back(box, record.kind == PaintRecord::Text
                                      ? '"' + record.text.toStdString() + '"'
                                      : "a mark at (" + std::to_string(int(box.x())) + ", " +
                                            std::to_string(int(box.y())) + ")");
    }
    return ink;
}

}
