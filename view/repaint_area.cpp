// The rows a relayout after an edit must repaint, from the layout shown before and the new one.
#include "view/repaint_area.h"

#include "view/score_page.h"

#include <algorithm>
#include <set>
#include <utility>

namespace tesk::layout {

namespace {

// Beyond a few systems the bookkeeping saves nothing over one repaint of the view.
constexpr std::size_t mostRepaintedRows = 6;
// Room around a row's band for what reaches past it (arcs, bend arrows, the gap to the next row).
constexpr double repaintPad = 12.0;

// Asked on both sides of the pass: takeShownLayout tests the page before it, repaintAreas and
// rowAsShown test it again after, so a page that stops qualifying in between falls back to a full
// repaint. The std::max keeps a negative barCount from turning into a huge size in the comparison.
bool sparesRows(const ScorePage& page)
{
    return !page.multitrack && !page.printLayout && page.score != nullptr && page.cachedScore == page.score &&
           page.layoutError.empty() && page.trackSpacing.track == page.currentTrack && !page.selectionActive &&
           !page.paintedSelection && page.playbackTick < 0 && page.hoverMixMarker < 0 && !page.mixChangesStale &&
           !page.lyricsStale && !page.automationStale && !page.timingStale &&
           page.decorationCache.count(page.currentTrack) == 1 &&
           page.trackSpacing.valid.size() == static_cast<std::size_t>(std::max(page.score->barCount, 0));
}

}

// Must run before the pass, while the zero entries in trackSpacing.valid still tell which bars are
// to be spaced anew. When the page does not qualify, its lists stay untouched and the result keeps
// usable false, which repaintAreas answers with an empty list.
ShownLayout takeShownLayout(ScorePage& page)
{
    ShownLayout shown;
    if (!sparesRows(page))
        return shown;
    for (std::size_t bar = 0; bar < page.trackSpacing.valid.size(); ++bar)
        if (page.trackSpacing.valid[bar] == 0)
            shown.staleBars.push_back(static_cast<int>(bar));
    shown.usable = true;
    shown.rows = std::move(page.rows);
    shown.measureRows = std::move(page.measureRows);
    shown.rowTracks = std::move(page.rowTracks);
    shown.pages = std::move(page.pages);
    shown.chordDiagrams = std::move(page.chordDiagrams);
    shown.mixMarkers = std::move(page.mixMarkers);
    shown.tempoMarks = std::move(page.tempoMarks);
    shown.tempoRampLines = std::move(page.tempoRampLines);
    shown.rowsWidth = page.rowsWidth;
    shown.layoutHeight = page.layoutHeight;
    shown.firstTempoY = page.firstTempoY;
    shown.cursorBar = page.paintedCursorBar;
    shown.reaches = std::move(page.rowReaches);
    // The pass starts from empty lists, as it would have after clearing them.
    page.rows.clear();
    // A moved-from vector is valid but its content is unspecified, so these clears are what
    // guarantees empty lists.
    page.measureRows.clear();
    page.rowTracks.clear();
    page.pages.clear();
    page.chordDiagrams.clear();
    page.mixMarkers.clear();
    page.tempoMarks.clear();
    page.tempoRampLines.clear();
    return shown;
}

// An empty result never means that nothing changed: past the early returns the new cursor's row is
// in the set, so at least one area comes back.
std::vector<QRectF> repaintAreas(const ShownLayout& before, ScorePage& after)
{
    if (!before.usable || !sparesRows(after))
        return {};
    // Equal rows and equal list sizes are also what let one row index address both layouts below.
    if (before.rows != after.rows || before.pages != after.pages || before.rowTracks != after.rowTracks ||
        before.measureRows.size() != after.measureRows.size() || before.chordDiagrams != after.chordDiagrams ||
        before.mixMarkers != after.mixMarkers || before.tempoMarks != after.tempoMarks ||
        before.tempoRampLines != after.tempoRampLines || before.rowsWidth != after.rowsWidth ||
        before.layoutHeight != after.layoutHeight || after.rows.size() != after.measureRows.size())
        return {};

    // A set, so a row marked for several reasons counts once against the limit.
    std::set<std::size_t> dirty;
    for (std::size_t r = 0; r < after.measureRows.size(); ++r)
        if (before.measureRows[r] != after.measureRows[r])
            dirty.insert(r);
    bool lost = false;
    // A required bar without a row sets lost, which gives up on a partial repaint; an optional one
    // is passed over.
    const auto addBar = [&](int bar, bool required) {
        if (bar < 0 || static_cast<std::size_t>(bar) >= after.barRows.size()) {
            lost = lost || required;
            return;
        }
        const int row = after.barRows[static_cast<std::size_t>(bar)];
        if (row < 0)
            lost = lost || required;
        else
            dirty.insert(static_cast<std::size_t>(row));
    };
    // For stale bar 0 the loop tries -1, 0 and 1: -1 is skipped as a neighbour, while bar 0 itself
    // must have a row.
    for (const int bar : before.staleBars)
        for (int near = bar - 1; near <= bar + 1; ++near)
            addBar(near, near == bar);
    // A cursor bar of -1 means there is no old cursor to erase, so only a real one is required.
    addBar(before.cursorBar, before.cursorBar >= 0);
    addBar(after.cursorBar, true);
    if (lost || dirty.size() > mostRepaintedRows)
        return {};

    // The rows left as they were reach as far as before.
    for (const auto& [r, reach] : before.reaches)
        if (dirty.count(r) == 0)
            after.rowReaches.emplace(r, reach);
    std::vector<QRectF> areas;
    for (const std::size_t r : dirty) {
        const LayoutRow& row = after.rows[r];
        const QRectF& page = after.pages[std::min<std::size_t>(row.page, after.pages.size() - 1)];
        const RowReach now = rowReach(after, r);
        // With row.top at 100 the pad gives 88; a present reach of 80 lowers that to 80, an
        // earlier reach of 70 to 70, and a page starting at 75 cuts it back to 75.
        double top = std::min(row.top - repaintPad, now.top);
        double bottom = std::max(row.bottom + repaintPad, now.bottom);
        // The earlier reach covers ink that is gone from the new layout but still on the screen.
        if (const auto was = before.reaches.find(r); was != before.reaches.end()) {
            top = std::min(top, was->second.top);
            bottom = std::max(bottom, was->second.bottom);
        }
        top = std::max(top, page.top());
        bottom = std::min(bottom, page.bottom());
        // The height is held at zero when clipping to the page leaves the band upside down.
        areas.emplace_back(page.left(), top, page.width(), std::max(bottom - top, 0.0));
    }
    return areas;
}

// The mark lists are compared whole, so one changed tempo mark or icon anywhere makes the answer
// false for every row.
bool rowAsShown(const ShownLayout& before, const ScorePage& after, std::size_t index)
{
    if (!before.usable || !sparesRows(after) || index >= before.rows.size() || index >= after.rows.size() ||
        index >= before.measureRows.size() || index >= after.measureRows.size() ||
        before.rows[index] != after.rows[index] || before.measureRows[index] != after.measureRows[index] ||
        before.rowTracks != after.rowTracks || before.mixMarkers != after.mixMarkers ||
        before.tempoMarks != after.tempoMarks || before.tempoRampLines != after.tempoRampLines ||
        before.firstTempoY != after.firstTempoY)
        return false;
    // Ties and slides cross the bar line: an edited bar changes the rows of the bars beside it too.
    return std::none_of(before.staleBars.begin(), before.staleBars.end(), [&](int bar) {
        for (int near = bar - 1; near <= bar + 1; ++near)
            if (near >= 0 && static_cast<std::size_t>(near) < after.barRows.size() &&
                after.barRows[static_cast<std::size_t>(near)] == static_cast<int>(index))
                return true;
        // A stale bar with no row in the new layout cannot be placed, so it counts against
        // whichever row is asked about.
        return bar < 0 || static_cast<std::size_t>(bar) >= after.barRows.size() ||
               after.barRows[static_cast<std::size_t>(bar)] < 0;
    });
}

// Here index counts the rows of the old layout, and only the bar itself is looked for, not its
// neighbours. False is also the answer when nothing usable was kept.
bool rowHeldStaleBar(const ShownLayout& before, std::size_t index)
{
    if (!before.usable || index >= before.measureRows.size())
        return false;
    const std::vector<MeasureBox>& boxes = before.measureRows[index];
    return std::any_of(before.staleBars.begin(), before.staleBars.end(), [&](int bar) {
        return std::any_of(boxes.begin(), boxes.end(), [bar](const MeasureBox& box) { return box.bar == bar; });
    });
}

}
