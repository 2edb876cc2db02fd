#pragma once
// The rhythm commands: the seven note values, the dot, the tuplets, the rest, and inserting and deleting a beat,
// on the current duration (piano-roll layout, or a cursor on no beat), on the cursor beat, or on every selected
// beat of a range. Bars are never refitted: a bar may become short or overfull.
#include "editing/edit_host.h"
#include "model/json.h"

#include <QString>

namespace tesk::editing {

// The note value of a "Rhythm_Whole" .. "Rhythm_SixtyFourth" id (1 .. 64), else 0.
int noteValueOf(const QString& id);

// The tuplet number of a "Rhythm_Tuplet_" id when it is one the interface offers (3, 5, 6, 7, 9 to 13), else 0.
int tupletNumberOf(const QString& id);

// The "times" of an n-tuplet: 2 for 3, 4 below 8, 8 from 8 on.
int tupletTimes(int n);

// One command applied to one Duration: the note value (not 0) replaces the value, "Rhythm_Dotted" toggles the
// dot, a tuplet id toggles n:T(n) (clearing it to 1:1 when the duration already has n).
void applyRhythmChoice(int noteValue, const QString& id, Json& duration);

// Carries out one rhythm command; its failures are shown in the "Rhythm" information box. Ids it does not take,
// and tuplet numbers the interface does not offer, change nothing.
void rhythmCommand(EditHost& host, const QString& id);

}
