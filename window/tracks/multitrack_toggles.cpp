/*
 * Holds the sizing and inclusion rules of the multitrack column and paints its buttons.
 * changeInclusion works on a copy of the excluded set and returns the result, so the caller has to
 * store it.
 */
#include "window/tracks/multitrack_toggles.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tesk::multitrack {

int toggleColumnWidth(int cellSize, bool multitrack)
{
    // A 36 px cell gives 48 in multitrack mode and 39 otherwise; a 12 px cell outside it gives 13,
    // which is raised to 18.
    const long width = std::lround(cellSize / 24.0 * (multitrack ? 32 : 26));
    return static_cast<int>(std::max(18L, width));
}

Exclusion changeInclusion(const std::set<int>& excluded, int track, bool included, int trackCount)
{
    Exclusion result{excluded, false};
    if (included) {
        result.excluded.erase(track);
        return result;
    }
    result.excluded.insert(track);
    // Indices left over from tracks that are gone exclude nothing and do not count.
    const auto existing = std::count_if(result.excluded.begin(), result.excluded.end(),
                                        [trackCount](int index) { return index >= 0 && index < trackCount; });
    // With 3 tracks and {0, 1} excluded, excluding 2 would leave none and is refused. With {0, 7}
    // excluded, excluding 1 passes, as 7 is not counted.
    if (existing >= trackCount) {
        result.excluded = excluded;
        // Matters when the track was already in the incoming set: removing it ensures that this
        // track, if it exists, is included after a refusal.
        result.excluded.erase(track);
        result.refused = true;
    }
    return result;
}

QString toggleToolTip(bool included)
{
    return included ? QStringLiteral("Included in multitrack view") : QStringLiteral("Excluded from multitrack view");
}

}

TrackVisibilityButton::TrackVisibilityButton(QWidget* parent) : QToolButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void TrackVisibilityButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = isChecked() ? QColor(35, 160, 65) : QColor(210, 50, 50);
    if (isDown())
        colour = colour.darker(120);
    else if (underMouse())
        colour = colour.lighter(110);
    painter.setPen(colour.darker(125));
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(3, 3, width() - 6, height() - 6), 2.0, 2.0);
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
