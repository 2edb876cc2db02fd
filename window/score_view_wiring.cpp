/*
 * Stateless arithmetic for edge scrolling, zoom steps and the fret menu.
 */
#include "window/score_view_wiring.h"

#include <algorithm>

namespace tesk::scoreView {

int autoScrollStep(int position, int extent)
{
    if (position <= 13)
        return -(2 + std::min((14 - position) / 2, 34));
    // With an extent of 400, position 386 gives 2, and 453 or more gives the full 36.
    if (position > extent - 15)
        return std::min((position - (extent - 15)) / 2 + 2, 36);
    return 0;
}

int zoomStepIndex(int current, int steps, int count)
{
    // An empty list would hand std::clamp an upper limit below its lower one, which it does not
    // allow.
    if (count <= 0)
        return current;
    return std::clamp(current + steps, 0, count - 1);
}

std::vector<FretEntry> contextFrets(int fretCount, int capo, int openPitch, bool playing)
{
    const int last = fretCount < 0 ? 0 : std::min(fretCount, 30);
    std::vector<FretEntry> entries;
    for (int fret = 0; fret <= last; ++fret)
        entries.push_back({fret, !playing && capo + fret + openPitch < 128});
    return entries;
}

}
