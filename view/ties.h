#pragma once
// Curves and lines that join one note to the next: the open arc of a hammer-on, the mark from a grace note to
// its main note, and the arc or slide that enters a bar's first note from the previous bar. Shapes only; the
// painter strokes them in ink.
#include "model/measure.h"

#include <QLineF>
#include <QPainterPath>
#include <QPointF>

#include <optional>

namespace tesk::engraving {

// A cubic arc from p0 to p1 whose control points lie a quarter of the way in, `offset` below (above when
// negative) the ends.
QPainterPath hammerArcPath(QPointF p0, QPointF p1, double offset);

// The transition mark of a grace note (0 none, 1 slide, 2 bend, 3 hammer) from the grace head to the main head;
// a bend ends in a two-line arrow head.
QPainterPath graceTransitionPath(int transition, double graceX, double mainX, double graceY, double mainY);

// The note of the previous bar that a bar's first note in a voice continues from on the same string, when it
// ends with a hammer-on or a shift or legato slide; a later rest in that voice means there is none.
struct IncomingLegato {
    const Note* previous = nullptr;
    bool hammer = false;
    bool slide = false;
};
std::optional<IncomingLegato> incomingLegato(const Measure& previousBar, int voice, int string);

// Where the incoming hammer arc runs (a tie, below when the stem points up): from the bar start to the note.
QLineF incomingHammerEnds(double barLeftX, double noteX, double y, bool up);

// The incoming slide line, rising toward a higher fret by `rise` (the staff space in notation, 4 in tablature).
QLineF incomingSlideLine(double barLeftX, double noteX, double y, int previousFret, int fret, double rise);

}
