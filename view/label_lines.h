#pragma once
// Where the chord labels and beat texts of a row stand. The chord labels over the staff (diagrams and names) share
// one line: the row's chord line, or, when every bar they stand over has nothing else above its staff, lower,
// as far as the lowest of them may come towards the staff. A group of beat texts (texts set one under the other
// because they would run into each other) comes down over the staff the same way, as one, and stays above the
// chord line only where one of its texts stands over a chord label.
#include "view/beat_texts.h"
#include "view/paint_context.h"

#include <vector>

namespace tesk::painting {

// One label over the staff: the span it covers, how far down its bottom may come (12 over the staff, and over the
// notes and numbers of the bars it covers), and whether every bar it covers lets it come down at all.
struct LabelSpan {
    double left = 0;
    double right = 0;
    double floor = 0;
    bool movable = false;
};

struct ChordLabelSpan {
    LabelSpan span;
    double height = 0;
};

struct TextLabelSpan {
    LabelSpan span;
    double offset = 0;  // down from the top of its group
    double height = 0;
    std::size_t group = 0;
};

struct PlacedLabels {
    double chordY = 0;
    std::vector<double> textTops;  // one per text, in the order given
    bool operator==(const PlacedLabels&) const = default;
};

// The chord line and the top of every text, never above the row's own chordLine and textLine.
PlacedLabels placeLabels(double chordLine, double textLine, const std::vector<ChordLabelSpan>& chords,
                         const std::vector<TextLabelSpan>& texts);

// What the row draws at a beat for its chord: its diagram, its name, or nothing.
enum class ChordLabel { None, Diagram, Name };
ChordLabel chordLabelOf(const ScorePage& page, const Beat& beat);

// The height a chord label takes over the staff: a diagram with the line of its name, or a name.
double chordLabelHeight(ChordLabel label);

using layout::beatTextHeight;

// Whether the bar shows nothing above its notation staff besides chord labels and beat texts: no direction,
// jump, ending, repeat count, triplet-feel change, tempo mark or ramp of the row, and no beat with an ottava up,
// a vibrato, a wah, a slap, a pick stroke, a fade-in or (without tablature) a tremolo bar.
bool nothingElseAboveStaff(ScorePage& page, const RowContext& row, const BoxContext& box);

// The chord line and the beat texts of the row (of the page's current track display) as painting uses them.
RowLabels rowLabels(ScorePage& page, const RowContext& row, const std::vector<MeasureBox>& boxes);

// rowLabels with the vibrato lines of all the row's bars, `row` holding those of boxes [from, to): the same
// wherever a repaint starts and ends, and worked out once until the next relayout.
const RowLabels& shownRowLabels(ScorePage& page, const RowContext& row, const std::vector<MeasureBox>& boxes,
                                std::size_t from, std::size_t to);

}
