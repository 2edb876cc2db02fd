#pragma once
// Systems of one track: bars spaced (beat_spacing) are grouped into systems that fit the available width,
// honouring forced and prevented line breaks, and every system is justified: its content stretched or
// compressed and its boxes laid end to end.
#include "model/score.h"
#include "view/bar_spacing.h"
#include "view/beat_spacing.h"
#include "view/measure_box.h"

#include <vector>

struct SystemLayout {
    double width = 0.0;
    std::vector<std::vector<MeasureBox>> systems;  // each in bar order
};

namespace tesk::engraving {

inline constexpr int unlimitedWidth = 100000000;

// What the layout pass asks of one track's bars.
struct TrackBarsRequest {
    int availableWidth = 0;
    bool squeeze = true;       // allow 12 % (22 % for dense bars) of overfull content before breaking
    bool horizontal = false;   // one unbroken system (the Horizontal layout)
    bool wrap = true;          // break into systems
    bool cacheOnly = false;    // only fill the cache (the multitrack merge spaces tracks this way)
    SpacingInputs spacing;
};

// The box of one bar on a system, at x 0, from its natural spacing.
MeasureBox measureBox(const Measure& measure, int bar, const BarSpacing& spacing);

// Widens a box's start by room (the clef and key signature of a system's first bar), moving its beats along.
void openSystem(MeasureBox& box, double room);

// Spaces the track's bars into the cache (a temporary one when null) and breaks them into systems. With
// cacheOnly and a cache, returns an empty layout of width max(availableWidth, 80) after spacing.
SystemLayout layoutTrackBars(const Track& track, const TrackBarsRequest& request, SpacingCache* cache);

// Stretches (factor > 1) or compresses (factor < 1) the content of every box and lays the boxes end to end; with
// progressive scaling (0..1) added room goes preferably to short gaps.
void justifySystem(std::vector<MeasureBox>& boxes, double factor, double progressive);

}
