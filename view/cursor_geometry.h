#pragma once
// Geometry read off a finished layout: the heights of a beat's note heads, which heads of a percussion chord move
// across the stem, and the span of rows that form one system. The page's cursor, selection and playhead boxes
// are built on these.
#include "model/score.h"
#include "view/layout_row.h"

#include <map>
#include <utility>
#include <vector>

namespace tesk::engraving {

// How the heads of one beat sit around its stem.
struct ClusterLayout {
    const Note* stemNote = nullptr;  // the note the stem is attached to
    const Note* outerNote = nullptr; // at the stem-side end of the chord, the highest string number
    std::map<const Note*, bool> displaced; // true: the head sits on the other side of the stem
};

// One (y, note) pair per note of the beat, y below the notation staff top, sorted top first; on percussion tracks
// equal heights put the highest string number first. The notation is transposed by `transposition` semitones.
std::vector<std::pair<double, const Note*>> noteHeights(const Track& track, const Measure& bar, const Beat& beat,
                                                        double staffSpace, int transposition);

// Seconds and unisons of a percussion chord alternate sides of the stem, starting from the head of the highest
// string number.
ClusterLayout noteClusters(const Track& track, const Measure& bar, const Beat& beat, bool stemUp,
                           double staffSpace, int transposition);

// First and last row of the system block of `row` when every system holds `rowsPerSystem` rows; the span never
// leaves the page of `row`. Both are `row` when it is outside the rows.
std::pair<int, int> systemRowSpan(const std::vector<LayoutRow>& rows, int row, int rowsPerSystem);

}
