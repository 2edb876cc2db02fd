/*
 * Limits width and height separately to the room left inside the frame.
 */
#include "app/screen_fit.h"

#include <algorithm>

namespace tesk::windowFrame {

QSize fittedSize(const QSize& wanted, const QRect& available, const QMargins& frame)
{
    if (available.isEmpty())
        return wanted;
    const QRect room = available.marginsRemoved(frame);
    // The inner max keeps the upper bound at least 1, as std::clamp needs low <= high.
    return QSize(std::clamp(wanted.width(), 1, std::max(room.width(), 1)),
                 std::clamp(wanted.height(), 1, std::max(room.height(), 1)));
}

}
