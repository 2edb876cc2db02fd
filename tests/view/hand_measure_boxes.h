#pragma once
// Measure boxes laid out by hand for painting tests: bars side by side, `boxWidth` wide, every distinct beat
// start of a bar its own column `columnWidth` apart from `contentStart` on.
#include "view/score_page.h"

#include <algorithm>
#include <vector>

namespace tesk::testing {

inline std::vector<MeasureBox> handMeasureBoxes(const Track& track, int first, int count, double boxWidth,
                                                double contentStart, double columnWidth)
{
    std::vector<MeasureBox> boxes;
    const int end = std::min(first + count, static_cast<int>(track.measures.size()));
    for (int bar = first; bar < end; ++bar) {
        MeasureBox box;
        box.bar = bar;
        box.x = (bar - first) * boxWidth;
        box.width = boxWidth;
        box.contentStart = contentStart;
        const Measure& measure = track.measures[static_cast<std::size_t>(bar)];
        for (const Beat& beat : measure.beats)
            box.positions.emplace(beat.start, 0.0);
        double x = contentStart;
        for (auto& [tick, at] : box.positions) {
            at = x;
            x += columnWidth;
        }
        box.endTick = measure.start + measure.length;
        boxes.push_back(box);
    }
    return boxes;
}

}
