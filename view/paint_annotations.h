#pragma once
// What stands around the notes of a beat: its chord diagram or chord name, its beat text, and its accents.
#include "view/paint_context.h"

class QPainter;

namespace tesk::painting {

// The chord and the beat text of a beat, before its notes.
void paintBeatLabels(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box,
                     const Beat& beat);

// The accent of a beat, after its notes: below the lowest head for an up stem, above the highest for a down stem.
void paintAccents(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box, const Beat& beat,
                  bool up);

}
