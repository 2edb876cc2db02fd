/*
 * Pure arithmetic for edge scrolling, wheel zoom and the fret menu: nothing is kept between calls,
 * so each result depends on the arguments alone.
 */
#include "window/navigation/score_view_wiring.h"

#include <algorithm>
#include <cmath>

namespace tesk::scoreView {

int autoScrollStep(int position, int extent)
{
    // Position 13 gives -2; the step grows by one for every two pixels further out and stops at
    // -36 from position -54 on.
    if (position <= 13)
        return -(2 + std::min((14 - position) / 2, 34));
    if (position > extent - 15)
        return std::min((position - (extent - 15)) / 2 + 2, 36);
    return 0;
}

int zoomStepIndex(int current, int steps, int count)
{
    if (count <= 0)
        return current;
    return std::clamp(current + steps, 0, count - 1);
}

std::optional<QPoint> centredScroll(const QRectF& cursor, double scale, double margin, const QSize& viewport)
{
    const double width = cursor.width() * scale;
    const double height = cursor.height() * scale;
    // Written as a negated test so that a NaN size is refused as well.
    if (!(width > 0.0 && height > 0.0))
        return std::nullopt;
    const double x = cursor.x() * scale + margin + width / 2 - viewport.width() / 2.0;
    const double y = cursor.y() * scale + margin + height / 2 - viewport.height() / 2.0;
    if (!std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    // Limited before the cast, because converting a double outside the int range is undefined.
    auto pixel = [](double value) { return static_cast<int>(std::clamp(std::round(value), -1e9, 1e9)); };
    return QPoint(pixel(x), pixel(y));
}

std::vector<FretEntry> contextFrets(int fretCount, int capo, int openPitch, bool playing)
{
    const int last = fretCount < 0 ? 0 : std::min(fretCount, 30);
    std::vector<FretEntry> entries;
    // Frets below the capo count as the capo: with open pitch 125 and capo 3, fret 1 makes 128 and
    // is disabled.
    for (int fret = 0; fret <= last; ++fret)
        entries.push_back({fret, !playing && openPitch + std::max(fret, capo) < 128});
    return entries;
}

}
