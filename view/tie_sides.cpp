// Tie sides: away from the stem for a lone note, outward for a chord, toward the stem in two voices.
#include "view/tie_sides.h"

#include <cmath>

namespace tesk::engraving {

std::vector<bool> tiesBelow(const std::vector<double>& heights, bool stemUp, bool twoVoices, double staffSpace)
{
    std::vector<bool> below(heights.size(), stemUp);
    if (twoVoices) {
        below.assign(heights.size(), !stemUp);
        return below;
    }
    if (heights.size() < 2)
        return below;
    const double middle = 2 * staffSpace;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        if (i == 0)
            below[i] = false;
        else if (i + 1 == heights.size())
            below[i] = true;
        else if (std::abs(heights[i] - middle) > 1e-6)
            below[i] = heights[i] > middle;
    }
    return below;
}

}
