/*
 * Copies one bar's mismatch tolerance from a replaced score to its successor, leaving the new
 * score untouched unless every check on cursor and shape passes.
 */
#include "window/files/mismatch_tolerance.h"

#include <cstddef>

#include "editing/cursor_mismatch.h"
#include "model/score.h"

namespace tesk::overview {

void carryMismatchTolerance(const Score* previous, Score& next, int cursorTrack, int cursorBar, int track, int bar)
{
    if (previous == nullptr || cursorTrack < 0 || cursorTrack != track || cursorBar != bar || bar < 0)
        return;
    // Track and bar are matched by index only, so a differing track or bar count means the same
    // indexes could name another bar.
    if (previous->tracks.size() != next.tracks.size() || previous->barCount != next.barCount)
        return;
    if (track >= static_cast<int>(next.tracks.size()))
        return;
    const auto t = static_cast<std::size_t>(track);
    const auto b = static_cast<std::size_t>(bar);
    if (b >= previous->tracks[t].measures.size() || b >= next.tracks[t].measures.size())
        return;
    const Measure& old = previous->tracks[t].measures[b];
    Measure& updated = next.tracks[t].measures[b];
    updated.suppressMismatchWarning = editing::heldMismatch(old, updated, true);
}

}
