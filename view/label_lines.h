#pragma once
// Where the chord labels and beat texts of a bar stand: on the row's chord and text lines, or, in a bar that has
// nothing else above its staff, moved down towards the staff as far as their own height allows.
#include "view/beat_texts.h"
#include "view/paint_context.h"

namespace tesk::painting {

struct LabelLines {
    double chordY = 0;
    double textY = 0;
    bool operator==(const LabelLines&) const = default;
};

// The lines from the row's chordLine and textLine; when movable, with C the tallest chord label and T the tallest
// beat text of the bar (0 when none), the chord line comes down to C above the floor (12 over the staff when
// nothing of the bar rises there) and the text line to T above the chord line (or the floor), never above the
// row's own lines.
LabelLines labelLines(double chordLine, double textLine, double floor, double chordHeight, double textHeight,
                      bool movable);

// The height a beat's chord label takes when in-score diagrams are shown: a diagram with its name, else a name.
double chordLabelHeight(const Beat& beat);

using layout::beatTextHeight;

// Whether the row writes a beat's text: not when a higher staff of its multitrack system already carries it.
bool textShown(const ScorePage& page, const RowContext& row, const BoxContext& box, const Beat& beat);

// Whether the bar shows nothing above its notation staff besides chord labels and beat texts: no direction,
// jump, ending, repeat count, triplet-feel change, tempo mark or ramp of the row, and no beat with an ottava up,
// a vibrato, a wah, a slap, a pick stroke, a fade-in or (without tablature) a tremolo bar.
bool nothingElseAboveStaff(ScorePage& page, const RowContext& row, const BoxContext& box);

// The chord and text lines of one bar as painting uses them.
LabelLines barLabelLines(ScorePage& page, const RowContext& row, const BoxContext& box);

}
