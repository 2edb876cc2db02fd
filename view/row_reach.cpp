#include "view/row_reach.h"

#include "view/paint_bends.h"
#include "view/paint_context.h"
#include "view/paint_tempo_marks.h"
#include "view/paint_trill_lines.h"
#include "view/row_marks.h"
#include "view/score_page.h"

#include <algorithm>
#include <optional>

namespace tesk::layout {

namespace {

// A bar number stands up to 15 over the top of its row's label band, raised over the accidentals and up stems of
// the first notes, which stand up to 12 over it where the row has less than its whole gap over it.
constexpr double overBand = 16;
// Under the row, nothing but a tremolo bar reaches further than a hair.
constexpr double underRow = 3;
// Room for the pens of the figures' curves.
constexpr double penReach = 1;

bool holdsTremoloBar(const Track& track, const std::vector<MeasureBox>& boxes)
{
    return std::any_of(boxes.begin(), boxes.end(), [&](const MeasureBox& box) {
        if (box.bar < 0 || static_cast<std::size_t>(box.bar) >= track.measures.size())
            return false;
        const Measure& bar = track.measures[static_cast<std::size_t>(box.bar)];
        return std::any_of(bar.beats.begin(), bar.beats.end(),
                           [](const Beat& beat) { return !beat.tremoloBar.empty(); });
    });
}

// Beside a hidden staff a tremolo bar rises over the tablature or dips under the notation by its whole amount: the
// row keeps room for it by its amounts, and its figures stand where the row lays them out before its beats are
// drawn, curves, arrows and amounts, which may stand beside where the room guessed. With both staves shown they
// stand between the two.
void reachOverTremoloBars(ScorePage& page, std::size_t index, RowReach& reach)
{
    const std::vector<MeasureBox>& boxes = page.measureRows[index];
    const int track = painting::trackOfRow(page, index);
    if (track < 0 || static_cast<std::size_t>(track) >= page.score->tracks.size() ||
        !holdsTremoloBar(page.score->tracks[static_cast<std::size_t>(track)], boxes))
        return;
    struct RestoreTrack {
        ScorePage& page;
        ~RestoreTrack() { page.applyTrackDisplay(page.currentTrack); }
    } restore{page};
    page.applyTrackDisplay(track);
    if (page.showNotation && page.showTab)
        return;
    painting::RowContext row = painting::rowContext(page, index);
    row.trills = painting::rowTrills(page, row, boxes);
    const painting::RowBends bends = painting::rowBends(page, row, boxes);
    const auto reachOver = [&](const QRectF& box) {
        reach.top = std::min(reach.top, box.top() - penReach);
        reach.bottom = std::max(reach.bottom, box.bottom() + penReach);
    };
    for (const QPainterPath& stroke : bends.strokes)
        reachOver(stroke.boundingRect());
    for (const QRectF& arrow : bends.arrows)
        reachOver(arrow);
    for (const QRectF& amount : bends.amounts)
        reachOver(amount);
}

RowReach measuredReach(ScorePage& page, std::size_t index)
{
    const LayoutRow& row = page.rows[index];
    // The label band starts right under the gap over the row, 2 under the top of its stack.
    RowReach reach{std::min({row.top, row.inkTop, row.stackTop + 2 - overBand}),
                   std::max(row.bottom, row.inkBottom) + underRow};
    if (index < page.measureRows.size() && page.score)
        reachOverTremoloBars(page, index, reach);
    // The song's opening tempo mark stands over the first row, no higher than its place: an edit of the row
    // repaints it.
    if (index == 0 && painting::openingTempoMarkOrigin(page))
        reach.top = std::min(reach.top, page.firstTempoY - 1);
    // Marks placed over the row before its reach was asked for.
    if (const std::optional<QRectF> marks = painting::placedMarksInk(page, index)) {
        reach.top = std::min(reach.top, marks->top() - penReach);
        reach.bottom = std::max(reach.bottom, marks->bottom() + penReach);
    }
    // On a page a row is cut at the page's edges.
    if (page.pageBottomsApply() && row.page < page.pages.size()) {
        const QRectF& sheet = page.pages[static_cast<std::size_t>(row.page)];
        reach.top = std::max(reach.top, sheet.top());
        reach.bottom = std::min(reach.bottom, sheet.bottom());
    }
    return reach;
}

}

RowReach rowReach(ScorePage& page, std::size_t index)
{
    const auto kept = page.rowReaches.find(index);
    if (kept != page.rowReaches.end())
        return kept->second;
    const RowReach reach = measuredReach(page, index);
    page.rowReaches.emplace(index, reach);
    return reach;
}

void reachOverMarks(ScorePage& page, std::size_t index, const QRectF& marks)
{
    // A reach not yet asked for takes the marks when it is.
    const auto kept = page.rowReaches.find(index);
    if (marks.isEmpty() || kept == page.rowReaches.end() || index >= page.rows.size())
        return;
    RowReach& reach = kept->second;
    double top = marks.top() - penReach;
    double bottom = marks.bottom() + penReach;
    const LayoutRow& row = page.rows[index];
    if (page.pageBottomsApply() && row.page < page.pages.size()) {
        const QRectF& sheet = page.pages[static_cast<std::size_t>(row.page)];
        top = std::max(top, sheet.top());
        bottom = std::min(bottom, sheet.bottom());
    }
    const double left = marks.left() - penReach;
    const double width = marks.width() + 2 * penReach;
    if (top < reach.top) {
        page.inkBeyondReach.emplace_back(left, top, width, reach.top - top);
        reach.top = top;
    }
    if (bottom > reach.bottom) {
        page.inkBeyondReach.emplace_back(left, reach.bottom, width, bottom - reach.bottom);
        reach.bottom = bottom;
    }
}

std::pair<std::size_t, std::size_t> rowsReaching(ScorePage& page, const QRectF& exposed)
{
    const std::vector<LayoutRow>& rows = page.rows;
    const auto above = [&](const LayoutRow& row) { return row.bottom < exposed.top(); };
    std::size_t first = static_cast<std::size_t>(std::partition_point(rows.begin(), rows.end(), above) - rows.begin());
    std::size_t end = first;
    while (end < rows.size() && rows[end].top <= exposed.bottom())
        ++end;
    // Outwards from those, up to the first row whose ink does not reach into the area.
    while (first > 0 && rowReach(page, first - 1).bottom >= exposed.top())
        --first;
    while (end < rows.size() && rowReach(page, end).top <= exposed.bottom())
        ++end;
    // Kept for every row painted, so that an edit of the row repaints as far as its ink reached.
    for (std::size_t r = first; r < end; ++r)
        rowReach(page, r);
    return {first, end};
}

}
