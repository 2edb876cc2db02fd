#pragma once
// The marks of one beat above its notes: the tapping cross, the slap letter and the stack of labels
// (harmonics, trill, wah, pick stroke, fade-in); and the tremolo-picking strokes across the stem.
#include "view/label_stack.h"
#include "view/paint_context.h"

#include <optional>
#include <vector>

class QPainter;

namespace tesk::painting {

// The top of the tuplet bracket over a beat of a tuplet group: 26 above the group's highest head, stem tip or
// rest, and never below the staff's top line minus 26. None for a beat outside the bar's tuplet groups.
std::optional<double> tupletTop(const ScorePage& page, const RowContext& row, const BoxContext& box,
                                const Beat& beat);

// Whether a tuplet group's bracket stands above its notes: where a stem of the group, or a rest of it, goes up;
// under them where every stem goes down.
bool tupletBracketAbove(const BoxContext& box, const std::vector<const Beat*>& group);

// The top of what a beat's labels over the tablature stack over: the tablature, the beat's bends, and the lyrics
// set between the notation and the tablature.
double tabTopUnderLabels(const ScorePage& page, const RowContext& row, const Beat& beat);

// The slap letter of a beat ("T" tapping, "S" slap, "P" pop): over the tablature, or over the heads without it,
// no lower than a tuplet bracket's top with the notation shown; its baseline origin and the box of its ink.
struct SlapLetter {
    QString letter;
    QPointF origin;
    QRectF box;
};
SlapLetter slapLetter(const ScorePage& page, const RowContext& row, const BoxContext& box, const Beat& beat);

// Whether the beat shows a slap letter: a slap or pop, or a tapping over the tablature.
bool showsSlapLetter(const ScorePage& page, const Beat& beat);

// Where the label stack of a beat starts: its lowest label, over the tablature (and the lyrics set on it), or over
// the beat's heads, stem and the ties curving above them and the tuplet bracket when that stands above them; and
// past its vibrato lines.
double labelStackStart(ScorePage& page, const RowContext& row, const BoxContext& box, const Beat& beat);

// Where the label stack of a beat ended: the y above its top label and the x its lines reach. Bends and the
// tremolo bar go on from here.
struct LabelStackEnd {
    double y = 0;
    double xe = 0;
};

// The labels stacked over a beat, from where its stack starts.
engraving::LabelStack beatLabelStack(ScorePage& page, const RowContext& row, const BoxContext& box, const Beat& beat);
// Where a beat's stack of labels ends, as paintBeatEffects draws it.
LabelStackEnd labelStackEnd(ScorePage& page, const RowContext& row, const BoxContext& box, const Beat& beat);

// Tapping cross, slap letter and label stack of a beat with notes.
LabelStackEnd paintBeatEffects(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box,
                               const Beat& beat, bool up);

// Tremolo-picking strokes: on the stem with notation, over the column otherwise.
void paintTremoloPicking(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box,
                         const Beat& beat, bool up);

}
