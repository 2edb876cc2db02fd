#pragma once
// Notes moved on the fretboard: a semitone up or down on the same string, or to the neighbouring string at the
// same pitch. Over a range every normal note moves or none does; at the cursor the note may skip occupied
// strings.
#include "editing/edit_host.h"

#include <QString>

#include <cstdint>

namespace tesk {
class Score;
}

namespace tesk::editing {

// The page's cursor as the target search reads it.
struct PositionCursor {
    int track = 0;
    int bar = 0;
    int voice = 0;
    int beat = 0;
    int string = 1;
    bool rangeSelection = false;
    bool notationEntry = false;  // the cursor stands on the notation staff
    bool onNote = false;         // ... on a picked note
    bool busy = false;           // a load or save runs, the score plays or a playhead is shown
};

struct PositionTarget {
    bool ok = false;
    int string = 0;
    int fret = 0;
};

// Where the normal note on the cursor string goes under "Note_TransposeUpSemitone",
// "Note_TransposeDownSemitone", "Note_MoveUp" (towards string 1) or "Note_MoveDown". A string move takes the
// first string in that direction whose fret for the same sounding pitch lies within 0..fretCount and which no
// note of the cursor bar uses at the cursor beat's start. Sounding pitches count the capo as the larger of fret
// and capo, and stay at most 127. Refused (ok false) when busy, with a range selection, on a percussion track,
// off the score, or without such a note.
PositionTarget notePositionTarget(const Score& score, const PositionCursor& cursor, const QString& id);

// The cursor of the page and the host's running state.
PositionCursor positionCursor(EditHost& host);

// The four commands: with a range selection every normal note of the selected beats moves, all or nothing, as
// one whole-document step; otherwise the cursor note moves where notePositionTarget says, and the cursor follows.
void notePositionCommand(EditHost& host, const QString& id);

}
