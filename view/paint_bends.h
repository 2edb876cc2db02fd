#pragma once
// Bends and tremolo bars in the score: one figure drawn in ink with its amounts, and the figures of a beat (the
// bends of its notes, then its tremolo bar) placed above the tablature or in the stack above the notation.
#include "model/measure.h"
#include "view/paint_context.h"

#include <vector>

class QPainter;

namespace tesk::painting {

// Draws the points as a bend or a tremolo bar over [x, x + width] from baseY, with the amount texts, and returns
// the figure's topmost y (baseY when there are no points).
double drawBendPoints(const ScorePage& page, QPainter& painter, const std::vector<BendPoint>& points, bool tremolo,
                      double baseY, double x, double width);

// The bends and tremolo bars of a row's beats laid out before the beats are drawn: every figure where its beat's
// label stack ends, then the amounts of each beat in turn, clear of every figure of the row and a gap from the
// amounts written before them, so that an amount never stands on the arrow of a later beat.
RowBends rowBends(ScorePage& page, const RowContext& row, const std::vector<MeasureBox>& boxes);

// The bends of the beat's notes and its tremolo bar, the last items of the stack of labels above the beat, as the
// row's layout of them has them; a beat it lacks is laid out here from y, the stack's height so far, and endX,
// where the beat's labels end, clear of the row's figures so far. Returns the stack's height after them (only
// bends without tablature raise it).
double paintBends(const ScorePage& page, QPainter& painter, RowContext& row, const BoxContext& box, const Beat& beat,
                  double y, double endX);

}
