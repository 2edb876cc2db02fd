#pragma once
// The natural layout of one bar (fixed room, stretchable content and the x of every beat start) and the per-bar
// cache of these, so that an edit respaces only the bars it touched.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

struct BarSpacing {
    double fixedWidth = 0.0;   // contentStart plus the fixed room after the content
    double contentStart = 0.0; // x of the first position from the bar's left edge
    double contentWidth = 0.0; // from the first position to the end of the content (stretchable)
    std::map<int, double> positions; // beat start tick -> x relative to contentStart (the first is 0)
    std::vector<std::pair<int, int>> dottedTuplets; // (start tick, ticks) of the sounding dotted tuplet beats
};

struct SpacingCache {
    std::vector<BarSpacing> bars;    // one per bar of the track
    std::vector<std::uint8_t> valid; // parallel to bars; 0 = space this bar again
    int spacing = 100;               // the "NoteSpacing" percentage the entries were built with
    int progressive = 100;           // the "ProgressiveScaling" percentage
    int track = -1;                  // single-track layout: the track the cache belongs to; -1 = none
};
