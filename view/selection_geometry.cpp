// The rectangles of a range selection and of a tick range, one per row the range covers, in layout units: from
// the start beat's column to the end beat's (or whole boxes), each cut at its page's bottom.
#include "view/score_page.h"

#include "view/hit_test.h"

#include <algorithm>
#include <tuple>

using tesk::engraving::boxOfBar;
using tesk::engraving::columnAt;

// Returns an empty list when the track, the bars or their rows can't be resolved, so callers need
// no checks of their own. The row lists are matched by index: row r has its top in rows, its boxes
// in measureRows and its track in rowTracks.
std::vector<QRectF> ScorePage::selectionRects(int barA, std::int64_t tickA, int barB, std::int64_t tickB,
                                              bool wholeBars) const
{
    std::vector<QRectF> result;
    if (!score || currentTrack < 0 || static_cast<std::size_t>(currentTrack) >= score->tracks.size())
        return result;
    // The ends may come in either order. They are compared by bar and then tick, and each tick
    // moves with its bar.
    if (std::tie(barB, tickB) < std::tie(barA, tickA)) {
        std::swap(barA, barB);
        std::swap(tickA, tickB);
    }
    const int barCount = static_cast<int>(score->tracks[static_cast<std::size_t>(currentTrack)].measures.size());
    const int mapped = static_cast<int>(barRows.size());
    // Bars are checked against the score and also against the row map, since both are indexed by
    // bar.
    if (barA < 0 || barB >= barCount || barA >= mapped || barB >= mapped)
        return result;
    const int startRow = barRows[static_cast<std::size_t>(barA)];
    const int endRow = barRows[static_cast<std::size_t>(barB)];
    if (startRow < 0 || endRow < startRow)
        return result;

    // The loop indexes both lists, so the shorter one limits it.
    const int lastRow = std::min(endRow, static_cast<int>(std::min(rows.size(), measureRows.size())) - 1);
    for (int r = startRow; r <= lastRow; ++r) {
        const std::size_t index = static_cast<std::size_t>(r);
        // Rows of other tracks can lie between those of the current one and are skipped. A row
        // without an entry counts as the current track's.
        const int rowTrack = index < rowTracks.size() ? rowTracks[index] : currentTrack;
        if (rowTrack != currentTrack)
            continue;
        const auto& boxes = measureRows[index];
        // The binary search needs the boxes of a row in ascending bar order, as does the loop
        // below, which stops at the first bar after barB.
        auto box = std::lower_bound(boxes.begin(), boxes.end(), barA,
                                    [](const MeasureBox& b, int bar) { return b.bar < bar; });
        QRectF united;
        const double top = rows[index].top;
        const double bottom = rowBottom(r);
        // A row 20 high is inset by 3 at top and bottom; from about 33 upwards the inset stays at
        // 5.
        const double inset = std::clamp(0.15 * (bottom - top), 0.0, 5.0);
        for (; box != boxes.end() && box->bar <= barB; ++box) {
            const double left = systemLeft + box->x;
            double right = left + box->width;
            double x0 = left;
            // Only the two end bars are cut; the ones between are covered whole. With left = 100
            // and the start column at 40 the rectangle begins at 131. A tick without a column
            // falls back to the edge of the bar's content. When both ends share a bar, both cuts
            // apply to the same box.
            if (!wholeBars) {
                if (box->bar == barA)
                    x0 = left + columnAt(*box, tickA).value_or(box->contentStart) - 9.0;
                if (box->bar == barB)
                    right = left + columnAt(*box, tickB).value_or(box->contentEnd) + 9.0;
            }
            // At least one unit each way, so the size test below doesn't take a very narrow
            // rectangle for an empty one.
            const QRectF rect(x0, top + inset, std::max(right - x0, 1.0), std::max(bottom - top - 2.0 * inset, 1.0));
            united = united.width() > 0.0 && united.height() > 0.0 ? united.united(rect) : rect;
        }
        // A row without a box in the range adds nothing, so the result can have fewer entries than
        // rows covered.
        if (united.width() > 0.0 && united.height() > 0.0)
            result.push_back(united);
    }
    return result;
}

std::vector<QRectF> ScorePage::tickRangeRects(std::int64_t tickA, std::int64_t tickB, bool wholeBars) const
{
    if (!score || tickB < tickA || currentTrack < 0 ||
        static_cast<std::size_t>(currentTrack) >= score->tracks.size())
        return {};
    const auto& bars = score->tracks[static_cast<std::size_t>(currentTrack)].measures;
    // The end is exclusive: with start 3840 and length 3840, tick 7680 belongs to the next bar.
    // The sum is made in 64 bits.
    const auto holds = [](const tesk::Measure& bar, std::int64_t tick) {
        return bar.start <= tick && tick < std::int64_t(bar.start) + bar.length;
    };
    int barA = -1;
    for (std::size_t i = 0; i < bars.size() && barA < 0; ++i)
        if (holds(bars[i], tickA))
            barA = static_cast<int>(i);
    // Searched from the back, so if several bars hold the tick the last one wins, while the start
    // takes the first; the range then spans them all.
    int barB = -1;
    for (std::size_t i = bars.size(); i > 0 && barB < 0; --i)
        if (holds(bars[i - 1], tickB))
            barB = static_cast<int>(i - 1);
    // Also catches an end tick that no bar holds, as barB is then still -1.
    if (barA < 0 || barB < barA)
        return {};
    return selectionRects(barA, tickA, barB, tickB, wholeBars);
}

std::pair<int, int> ScorePage::systemRowSpan(int row, int rowsPerSystem) const
{
    return tesk::engraving::systemRowSpan(rows, row, rowsPerSystem);
}
