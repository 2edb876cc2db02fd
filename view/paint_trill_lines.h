#pragma once
// The trill lines of a row: each trill is one line at the height of its sign over every beat it runs over, unbroken
// at bar lines, clear of everything under it along the whole trill (in the bars of other systems too), and on a
// system that takes it on from the one before it starts again with "(tr)" at that same height.
#include "view/paint_context.h"

#include <vector>

class QPainter;

namespace tesk::painting {

// The pieces of trill lines over the row's boxes and the trill height of every beat they run over.
RowTrills rowTrills(ScorePage& page, const RowContext& row, const std::vector<MeasureBox>& boxes);

// The row's pieces (row.trills), each with its sign, or "(tr)", and its wavy line.
void paintTrillLines(ScorePage& page, QPainter& painter, const RowContext& row);

}
