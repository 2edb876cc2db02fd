#pragma once
// The marks of one beat above its notes: the tapping cross, the slap letter and the stack of labels
// (harmonics, trill, wah, pick stroke, fade-in); and the tremolo-picking strokes across the stem.
#include "view/paint_context.h"

#include <optional>

class QPainter;

namespace tesk::painting {

// The top of the tuplet bracket over a beat of a tuplet group: 26 above the group's highest head, stem tip or
// rest, and never below the staff's top line minus 26. None for a beat outside the bar's tuplet groups.
std::optional<double> tupletTop(const ScorePage& page, const RowContext& row, const BoxContext& box,
                                const Beat& beat);

// Where the label stack of a beat starts: its lowest label, over the tablature, or over the beat's heads, stem and
// tuplet bracket, and past its vibrato lines.
double labelStackStart(ScorePage& page, const RowContext& row, const BoxContext& box, const Beat& beat);

// Where the label stack of a beat ended: the y above its top label and the x its lines reach. Bends and the
// tremolo bar go on from here.
struct LabelStackEnd {
    double y = 0;
    double xe = 0;
};

// Tapping cross, slap letter and label stack of a beat with notes.
LabelStackEnd paintBeatEffects(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box,
                               const Beat& beat, bool up);

// Tremolo-picking strokes: on the stem with notation, over the column otherwise.
void paintTremoloPicking(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box,
                         const Beat& beat, bool up);

}
