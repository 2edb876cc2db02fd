#pragma once
// Where a bar's number stands over its staff: just over the top line, raised clear of what the bar draws under it
// at its start (a line's clef, a key signature, the first heads with the accidentals before them, the first up
// stems, the ties that come into the bar). Layout asks it how much room the labels above the staff must leave the
// numbers; painting draws them there. Distances are from the box's left edge and the staff's top line.
#include "model/score.h"
#include "model/tie_chain.h"
#include "view/measure_box.h"
#include "view/stem.h"

#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QString>

#include <map>

namespace tesk::engraving {

// The bar and what it is drawn with.
struct BarNumberSurroundings {
    const Track* track = nullptr;
    const Measure* bar = nullptr;
    const Measure* previous = nullptr;                  // null on the first bar of the song
    const MeasureBox* box = nullptr;
    const std::map<const Beat*, Stem>* stems = nullptr; // the bar's stems (beamed or not); none: no stems
    bool opensLine = false;                             // the first bar of its line, which opens with the clef
    bool notation = true;                               // the notation staff is shown
    QString musicFont;
    double staffSpace = 5.858267784118652;
    int transposition = 0;                              // semitones the notation is shown transposed by
    const StruckTies* struckTies = nullptr;             // the track's ties that hold nothing; none when null
};

// The key signature a bar draws: on a line's first bar the key in force, on a change what it cancels and the new
// key; its origin is relative to the box's left edge and the staff's top line.
struct KeySignatureDrawing {
    bool drawn = false;
    QPainterPath path;
    QPointF origin;
};
KeySignatureDrawing keySignatureDrawing(const BarNumberSurroundings& bar);

// The font of bar numbers: the ScoreText role, 8.22 px unless the role sets a size.
QFont barNumberFont();

// The top of the ink the bar draws over its staff under a number spanning [left, right] (0 when nothing rises
// over the top line).
double inkUnderNumber(const BarNumberSurroundings& bar, double left, double right);

// The top of the bar's number (its text's top), when no line drawn over the staff raises it further.
double barNumberTop(const BarNumberSurroundings& bar);

}
