#pragma once
// The standard-notation side of a measure box, beat by beat (rests, heads, ledger lines, accidentals, dots, ties,
// slides, staccato, grace notes, stems and flags) with the tablature steps interleaved in their order, and after
// the last beat the beams and tuplet brackets.
#include "view/paint_context.h"

#include <map>
#include <vector>

class QPainter;

namespace tesk::painting {

// Where one note of a beat is drawn in the notation staff.
struct PlacedHead {
    const Note* note = nullptr;
    double y = 0;       // relative to the staff top
    double x = 0;       // head origin (before device snapping)
    int step = 0;
    int alteration = 0;
    int code = 'B';
    bool diamond = false;
};

// The notes of a beat top to bottom with their columns: a note within 0.6 spaces of the one above flips to the
// other side of the stem, any larger gap returns to the normal side.
std::vector<PlacedHead> placeHeads(ScorePage& page, const Track& track, const Measure& bar, const Beat& beat,
                                   double x, bool up);

// The alteration the key signature gives a staff step.
int keyAlteration(int key, int step);

// The boxes of the accidentals written before the notes of a bar, by the tick of their notes, placed as painting
// places them (the bar's memory of alterations taken tick by tick in painting order); none without the notation.
std::map<int, std::vector<QRectF>> accidentalBoxes(ScorePage& page, const RowContext& row, BoxContext box);

// The boxes of the grace notes of a beat on the notation staff: heads, stems, flags, slashes and accidentals; none
// without the notation.
std::vector<QRectF> graceNotationBoxes(ScorePage& page, const RowContext& row, const BoxContext& box, const Beat& beat);

// Everything of one beat, notation and tablature, in drawing order.
void paintBeat(ScorePage& page, QPainter& painter, RowContext& row, BoxContext& box, const Beat& beat);

// Beams and tuplet brackets of the bar, after its beats.
void paintBeamsAndTuplets(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box);

}
