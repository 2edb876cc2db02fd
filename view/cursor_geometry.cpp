/*
 * Works out how a chord's heads sit around its stem and which rows share a system. noteHeights
 * gives the heads sorted top first, and noteClusters relies on that order to group neighbouring
 * heads and to take the first or last one as the stem-side end. The results point into the beat's
 * own notes, so they hold only while that beat stays in place. systemRowSpan stands apart and
 * works on row numbers and pages alone.
 */
#include "view/cursor_geometry.h"

#include "view/stems.h"

#include <algorithm>
#include <cmath>

namespace tesk::engraving {

std::vector<std::pair<double, const Note*>> noteHeights(const Track& track, const Measure& bar, const Beat& beat,
                                                        double staffSpace, int transposition)
{
    std::vector<std::pair<double, const Note*>> heights;
    heights.reserve(beat.notes.size());
    for (const Note& note : beat.notes)
        heights.emplace_back(noteStaffY(track, note, bar.keyAccidentals, staffSpace, transposition), &note);
    // The string order among equal heights fixes each head's index, and noteClusters chooses sides
    // by the parity of that index.
    if (track.isPercussionTrack)
        std::stable_sort(heights.begin(), heights.end(), [](const auto& a, const auto& b) {
            if (a.first != b.first)
                return a.first < b.first;
            return a.second->string > b.second->string;
        });
    else
        std::stable_sort(heights.begin(), heights.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    return heights;
}

ClusterLayout noteClusters(const Track& track, const Measure& bar, const Beat& beat, bool stemUp, double staffSpace,
                           int transposition)
{
    ClusterLayout layout;
    const auto heights = noteHeights(track, bar, beat, staffSpace, transposition);
    if (heights.empty())
        return layout;
    // Neighbouring staff positions lie half a staff space apart, so seconds fall within this reach
    // and thirds, a whole space apart, do not.
    const double reach = 0.6 * staffSpace;
    std::size_t first = 0;
    while (first < heights.size()) {
        std::size_t end = first + 1;
        // The gap is measured to the previous head, so a run of seconds forms one cluster however
        // tall it grows.
        while (end < heights.size() && heights[end].first - heights[end - 1].first <= reach)
            ++end;
        std::size_t anchor = first;
        for (std::size_t i = first + 1; i < end; ++i)
            if (heights[i].second->string > heights[anchor].second->string)
                anchor = i;
        // With heads 2, 3 and 4 in a cluster and the anchor at 3, heads 2 and 4 are displaced. A
        // lone head is its own anchor and stays.
        for (std::size_t i = first; i < end; ++i)
            layout.displaced[heights[i].second] = (i % 2) != (anchor % 2);
        first = end;
    }
    const double base = stemUp ? heights.back().first : heights.front().first;
    double nearest = 0.0;
    for (const auto& [y, note] : heights) {
        if (layout.displaced[note])
            continue;
        const double distance = std::abs(y - base);
        if (layout.stemNote == nullptr || distance < nearest ||
            (distance == nearest && note->string > layout.stemNote->string)) {
            layout.stemNote = note;
            nearest = distance;
        }
    }
    for (const auto& [y, note] : heights)
        if (y == base && (layout.outerNote == nullptr || note->string > layout.outerNote->string))
            layout.outerNote = note;
    return layout;
}

std::pair<int, int> systemRowSpan(const std::vector<LayoutRow>& rows, int row, int rowsPerSystem)
{
    const int count = static_cast<int>(rows.size());
    if (row < 0 || row >= count)
        return {row, row};
    const int n = std::max(rowsPerSystem, 1);
    // Row 7 with 3 rows per system gives the block from 6 up to 9, cut at the number of rows.
    const int start = n * (row / n);
    const int end = std::min(count, start + n);
    const auto page = rows[static_cast<std::size_t>(row)].page;
    int first = row;
    for (int i = start; i <= row; ++i)
        if (rows[static_cast<std::size_t>(i)].page == page) {
            first = i;
            break;
        }
    int last = row;
    for (int i = row + 1; i < end; ++i)
        if (rows[static_cast<std::size_t>(i)].page == page)
            last = i;
    return {first, last};
}

}
