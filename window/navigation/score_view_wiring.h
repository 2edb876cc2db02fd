#pragma once
// The decisions behind the score view's callbacks: how far a selection drag scrolls near the viewport's edge,
// which zoom entry a wheel step reaches, and the fret entries of the context menu.
#include <QPoint>
#include <QRectF>
#include <QSize>

#include <optional>
#include <vector>

namespace tesk::scoreView {

// Scroll step along one axis for a cursor at position within a viewport of the given extent: negative within
// 14 px of the start, positive beyond extent - 15, else 0; at most 36 px either way.
int autoScrollStep(int position, int extent);

// The zoom entry reached from current by steps, limited to the list.
int zoomStepIndex(int current, int steps, int count);

// The scroll values that centre the cursor box r (page units) in a viewport after a wheel zoom step, for the
// scale zoom x page scale and the page's margin in pixels; none when the box has no area on screen.
std::optional<QPoint> centredScroll(const QRectF& cursor, double scale, double margin, const QSize& viewport);

struct FretEntry {
    int fret = 0;
    bool enabled = true;
};

// Frets 0 to fretCount, at most 31 entries, one entry for a negative count; a fret is offered while the note it
// makes (the open string plus the larger of fret and capo) stays below MIDI 128. Entries are disabled while
// playback runs.
std::vector<FretEntry> contextFrets(int fretCount, int capo, int openPitch, bool playing);

}
