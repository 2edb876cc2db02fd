/*
 * Reads the page's two selection points as an ordered range, and pulls a selection back onto the
 * bars a score still has. The points may stand in either order, so the reading side sorts them
 * without changing the page. The fitting side rewrites the points or flags on the page itself, and
 * its result tells the caller whether it did.
 */
#include "editing/range_selection.h"

#include "model/score.h"
#include "view/score_page.h"

#include <algorithm>

namespace tesk::editing {

SelectedRange selectedRange(const ScorePage& page)
{
    const SelectionPoint& a = page.selectionAnchor;
    const SelectionPoint& b = page.selectionEnd;
    return {std::min(a.bar, b.bar), std::max(a.bar, b.bar), std::min(a.tick, b.tick), std::max(a.tick, b.tick)};
}

bool fitSelectionToScore(ScorePage& page, const Score& score)
{
    const int bars = score.barCount;
    const auto gone = [bars](const SelectionPoint& point) { return point.bar >= bars; };
    const bool staleOrigin = page.keyboardSelection && gone(page.selectionOrigin);
    if (!page.selectionActive) {
        // Nothing is selected, but the next Shift+arrow would grow a selection from the origin.
        if (staleOrigin)
            page.keyboardSelection = false;
        return staleOrigin;
    }
    if (!gone(page.selectionAnchor) && !gone(page.selectionEnd) && !staleOrigin)
        return false;
    const int first = std::min(page.selectionAnchor.bar, page.selectionEnd.bar);
    const Track* track = page.currentTrack >= 0 && static_cast<std::size_t>(page.currentTrack) < score.tracks.size()
                             ? &score.tracks[static_cast<std::size_t>(page.currentTrack)]
                             : nullptr;
    // Clamping needs a first bar that still exists and a current track with one measure per bar,
    // because the new end is computed from that track's last measure. Without them the selection
    // is dropped.
    if (!page.wholeBarSelection || first < 0 || first >= bars || track == nullptr
        || track->measures.size() != static_cast<std::size_t>(bars)) {
        page.clearSelection();
        return true;
    }
    // A whole-bar selection covers its bars whatever its ticks; the end moved back stands at the last bar's end.
    const Measure& last = track->measures.back();
    const SelectionPoint end{bars - 1, last.start + std::max(last.length, 1) - 1};
    for (SelectionPoint* point : {&page.selectionAnchor, &page.selectionEnd, &page.selectionOrigin})
        if (gone(*point))
            *point = end;
    return true;
}

}
