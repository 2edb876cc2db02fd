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

// The bends of the beat's notes and its tremolo bar, the last items of the stack of labels above the beat. y is
// the stack's height so far and endX where the beat's labels end; returns the stack's height after them (only
// bends without tablature raise it).
// The amounts keep a clear gap from those of the row's earlier beats, and clear of their figures.
double paintBends(const ScorePage& page, QPainter& painter, RowContext& row, const BoxContext& box, const Beat& beat,
                  double y, double endX);

}
