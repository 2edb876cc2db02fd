// Zooming the page: a paged layout keeps its rows and only grows or shrinks on screen; the screen layouts,
// whose rows depend on the viewport in page units, are laid out again.
#include "view/score_page.h"

#include <algorithm>
#include <cmath>

namespace {

// Whether the append cursor and the shown track are those the last layout was made for.
bool cursorLayoutUnchanged(const ScorePage& page)
{
    const int bar = page.appendCursorBar();
    const std::int64_t tick = bar == -1 ? -1 : page.cursorTick();
    if (bar != page.appendBar || tick != page.appendTick)
        return false;
    if (bar != -1 && page.cursorVoice != page.appendVoice)
        return false;
    return page.multitrack || page.trackSpacing.track == page.currentTrack;
}

}

void ScorePage::setZoom(double newZoom)
{
    if (newZoom == zoom)
        return;
    zoom = newZoom;
    if (!score || score->tracks.empty() || rows.empty() || pages.empty()) {
        relayout(false);
        return;
    }
    const bool unchanged = cursorLayoutUnchanged(*this);
    if (pagedLayout && !verticalLayout && !horizontalLayout && unchanged) {
        double widest = 0.0;
        for (const QRectF& rect : pages)
            widest = std::max(widest, rect.width());
        const QRectF& last = pages.back();
        const double margin = printLayout ? 0.0 : 24.0 * zoom;
        setFixedSize(static_cast<int>(std::lround(widest * layoutScale() + margin)),
                     static_cast<int>(std::lround((last.y() + last.height()) * layoutScale() + margin)));
        update();
        if (onLayoutChanged)
            onLayoutChanged();
        return;
    }
    relayout(unchanged);
}
