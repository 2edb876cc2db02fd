#pragma once
// What stands around the notes of a beat: its chord diagram or chord name, its beat text, and its accents.
#include "view/paint_context.h"

class QPainter;

namespace tesk::painting {

// Whether the beat's chord label stands in the band over the staff (diagrams in the score and the names beside
// them) rather than under the staves.
bool chordLabelOverStaff(const ScorePage& page, const Beat& beat);
// The beat's chord diagram or name on the line y, x being the beat's column; and its text from its top-left.
void drawChordLabel(const ScorePage& page, QPainter& painter, const RowContext& row, const Beat& beat, double x,
                    double y);
void drawBeatText(QPainter& painter, const RowContext& row, const Beat& beat, QPointF topLeft);

// The chord and the beat text of a beat, before its notes: those over the staff only where the row draws its band.
void paintBeatLabels(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box,
                     const Beat& beat);

// The accent of a beat, after its notes: below the lowest head for an up stem, above the highest for a down stem.
void paintAccents(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box, const Beat& beat,
                  bool up);

}
