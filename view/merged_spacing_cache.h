#pragma once
// The multitrack layout's merged bars: one box per bar shared by every visible track, kept with what it was built
// from so that a change of tracks, font or spacing rebuilds it.
#include "view/measure_box.h"

#include <QString>

#include <vector>

struct MergedSpacingCache {
    std::vector<int> visibleTracks;
    std::vector<MeasureBox> boxes; // one merged box per bar
    QString musicFont;
    int spacing = 100;
    int progressive = 100;
};
