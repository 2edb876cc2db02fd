/*
 * Converts the notes' pitch range to a pixel span and derives from it a scroll value of at least
 * 0, with no upper limit.
 */
#include "pianoroll/notes_in_sight.h"

#include <algorithm>
#include <cmath>

namespace tesk::pianoRoll {

std::optional<int> notesScrollValue(const std::vector<int>& pitches, int topPitch, double rowHeight, int viewportHeight)
{
    if (pitches.empty())
        return std::nullopt;
    const auto [lowest, highest] = std::minmax_element(pitches.begin(), pitches.end());
    const double top = (topPitch - *highest) * rowHeight;
    const double bottom = (topPitch - *lowest + 1) * rowHeight;
    // Pitches 60 to 64 under topPitch 127 with 17-pixel rows span 1071 to 1156; a 400-pixel
    // viewport gives 913.5, rounded to 914.
    const double value = bottom - top <= viewportHeight ? (top + bottom - viewportHeight) / 2.0 : top - rowHeight;
    return static_cast<int>(std::lround(std::max(0.0, value)));
}

}
