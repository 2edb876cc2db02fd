/*
 * Turns the playhead's or bar's place and the current scroll value into the next scroll value. The
 * functions keep no state and touch no scroll bar, so the caller applies the results. Values in
 * view are returned unchanged or as none.
 */
#include "window/sound/playback_follow.h"

#include <algorithm>

#include "view/hit_test.h"

namespace tesk::follow {

using engraving::roundHalfAway;

VerticalScroll verticalScroll(int current, int maximum, double y, double height, int viewportHeight, bool screenScroll,
                              double scale, bool multitrack)
{
    const int top = roundHalfAway(y);
    const int bottom = roundHalfAway(y + height);
    int value = current;
    if (top < current || !screenScroll || bottom > current + viewportHeight) {
        // 29.291339: the single-precision lead the playhead keeps below the top of the view.
        const int lead = roundHalfAway(scale * 29.29133892059326);
        value = std::max(top - std::max(lead, 0), 0);
        // The lead must not push the playhead's bottom out of view. With top 500, bottom 1100,
        // scale 1 and a view of 620, the lead gives 471 and shows only down to 1091, so 480 is
        // taken.
        if (viewportHeight > 0 && screenScroll && bottom - top <= viewportHeight && bottom - value > viewportHeight)
            value = std::max(bottom - viewportHeight, 0);
    }
    VerticalScroll result{value, !screenScroll && value > maximum};
    if (multitrack)
        result.value = roundHalfAway(y + height / 2.0 - viewportHeight / 2.0);
    return result;
}

int horizontalBarScroll(int current, int bar, int barLeft, int barRight, int leadIn, int viewportWidth,
                        bool screenScroll)
{
    if (screenScroll && barLeft >= current && barRight <= current + viewportWidth)
        return current;
    if (bar == 0)
        return 0;
    return std::max(barLeft - std::max(leadIn, 0), 0);
}

std::optional<int> horizontalScroll(int current, double x, double width, int viewportWidth)
{
    if (current > x)
        return roundHalfAway(x);
    if (x + width > current + viewportWidth)
        return roundHalfAway(x + width - viewportWidth);
    return std::nullopt;
}

}
