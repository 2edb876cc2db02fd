#pragma once
// The lines that stretch over beats of a row: vibrato lines carried over ties, ottava lines and palm-mute lines
// (drawn once per row before its bars), and the "let ring" lines of a bar (after its beats).
#include "view/paint_context.h"

#include <cstddef>
#include <vector>

class QPainter;

namespace tesk::painting {

// The highest point of a beat relative to the staff top: its top head or, for an up stem, the end of a default
// stem; what the vibrato line and the tapping cross keep clear of.
double beatHighestPoint(const Track& track, const Measure& bar, const Beat& beat, double s, int transposition);

// Vibrato, ottava and palm-mute lines of the row over its boxes [from, to).
void paintRowEffectLines(ScorePage& page, QPainter& painter, const RowContext& row,
                         const std::vector<MeasureBox>& boxes, std::size_t from, std::size_t to);

// The "let ring" lines of a bar, voice 0 then voice 1.
void paintLetRingLines(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box);

}
