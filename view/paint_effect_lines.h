#pragma once
// The lines that stretch over beats of a row, drawn once per row before its bars: vibrato lines carried over ties,
// ottava lines, palm-mute lines and "let ring" lines over whole phrases.
#include "view/paint_context.h"

#include <cstddef>
#include <vector>

class QPainter;

namespace tesk::painting {

// The highest point of a beat relative to the staff top: its top head or, for an up stem, the end of a default
// stem; what the vibrato line and the tapping cross keep clear of.
double beatHighestPoint(const Track& track, const Measure& bar, const Beat& beat, double s, int transposition);

// Vibrato, ottava, palm-mute and let-ring lines of the row over its boxes [from, to); returns the boxes of the
// vibrato lines drawn over the notation staff, which the bar numbers keep clear of.
std::vector<QRectF> paintRowEffectLines(ScorePage& page, QPainter& painter, const RowContext& row,
                                        const std::vector<MeasureBox>& boxes, std::size_t from, std::size_t to);

// The boxes of the marks under a trill of the row that it must stand clear of, over all its boxes: the slap letters;
// the "P.M." and "let ring" labels with their dashes and hooks where they stand over the tablature, and over the
// tablature alone the accents and tremolo-picking strokes; the ottava lines over the staff where the labels stack
// over it too (the tablature hidden).
std::vector<QRectF> linesUnderTrills(ScorePage& page, const RowContext& row, const std::vector<MeasureBox>& boxes);

// The boxes of the vibrato lines the row draws over its tablature, where that is shown, over all its boxes.
std::vector<QRectF> tabVibratoBoxes(ScorePage& page, const RowContext& row, const std::vector<MeasureBox>& boxes);


}
