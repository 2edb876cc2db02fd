#pragma once
// Lookups in a laid-out page shared by the hit tests and the cursor, selection and playhead boxes: a bar's box in
// a row, a tick's column in a box, the column nearest an x, and the bar that holds a tick.
#include "model/score.h"
#include "view/measure_box.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tesk::engraving {

// The box of `bar` among boxes in bar order, found by bisection; null when the row does not show that bar.
const MeasureBox* boxOfBar(const std::vector<MeasureBox>& boxes, int bar);

// The column x (from the box's left edge) of exactly `tick`, when the box has one.
std::optional<double> columnAt(const MeasureBox& box, std::int64_t tick);

// The beat start whose column is closest to x (from the box's left edge), the first of equals; nothing for a box
// without columns.
std::optional<int> nearestColumnTick(const MeasureBox& box, double x);

// The last bar of the track whose start is not after `tick`; -1 before the first bar or without bars.
int barAtTick(const Track& track, std::int64_t tick);

// The beats of one voice of a bar, in order.
std::vector<const Beat*> voiceBeats(const Measure& bar, int voice);

// Rounds half away from zero, as every pixel and staff step of the page is rounded.
int roundHalfAway(double value);

}
