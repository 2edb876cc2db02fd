#pragma once
// One change the user makes on the piano roll (insert, move, resize or delete of a note), described by where the
// note is and where it goes. The canvas never touches the score: it hands these records to its owner, which
// turns them into edits of the score. The same record lists the selected notes for the window's note commands.
#include "model/json.h"

class PianoRollEdit {
public:
    enum Kind { Insert = 0, Move = 1, Resize = 2, Delete = 3 };

    int kind = Insert;
    int track = 0;
    // 0 or 1.
    int voice = 0;
    // The bar (0-based) of the existing note; for an insert the bar that holds the new note's start.
    int sourceMeasure = 0;
    // The note's beat among the beats of its voice and its place in the beat's notes; -1 for an insert.
    int sourceBeat = -1;
    int sourceNote = -1;
    // Pitches never include the canvas's transposition: the open string plus the fret, as the tablature plays.
    int sourcePitch = 0;
    int sourceTick = 0;
    // The last bar starting at or before the target tick (for a resize, the note's own bar).
    int targetMeasure = 0;
    // The new start tick; for a resize the new end tick (exclusive).
    int targetTick = 0;
    int targetPitch = 0;
    // The canvas's grid step at the time of the edit.
    int insertionLength = 1;
    // The new note's length for an insert, else the existing note's current length.
    int length = 1;
    // A whole "Note" object for pasted notes; null otherwise.
    tesk::Json note;

    bool operator==(const PianoRollEdit&) const = default;
};
