#pragma once
// The tablature side of a measure box: rhythm under the tablature, fret labels with their decorations, grace
// labels, fingering and tapped-harmonic frets below the lines, strum arrows and the rasgueado letter.
#include "view/paint_context.h"

#include <QString>

class QPainter;

namespace tesk::painting {

// The label of a note: "" for a plain tie, "(5)" for a tie carrying an effect, "x" for a dead note, else the
// fret; natural harmonics in angle brackets, ghost notes in parentheses. `held`: a tie note holds the note before
// it on; one that does not is struck again and labelled as the note it sounds.
QString fretLabelText(const Beat& beat, const Note& note, bool held);

// Stems, flags, dots, beams and tuplet numbers under the tablature (the track's rhythm setting).
void paintTabRhythm(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box);

// The fret label of one note at column x, with its trill label.
void paintFretLabel(ScorePage& page, QPainter& painter, const RowContext& row, const Beat& beat, const Note& note,
                    double x);

// A grace note's small label left of the column (and its stem when notation is hidden).
void paintTabGrace(ScorePage& page, QPainter& painter, const RowContext& row, const Beat& beat, const Note& note,
                   double x);

// Fingering circles and letters, then tapped-harmonic frets, below the tablature.
void paintFingering(ScorePage& page, QPainter& painter, const RowContext& row, const Beat& beat, double x);

// The strum arrow and the rasgueado letter of a beat.
void paintStrum(ScorePage& page, QPainter& painter, const RowContext& row, const Beat& beat, double x);

}
