#pragma once
// Slides, octave signs, tremolo picking and the wah setting: toggles with a parameter, each one undo step.
#include "editing/edit_host.h"
#include "model/json.h"

namespace tesk::editing {

// A slide of the code (-2, -1 into the note; 1 shift, 2 legato; 3, 4 out of it) on the notes of the cursor
// voice's selected beats, or on the note of the cursor string. A note keeps at most one slide of the code's
// family; the other families stay.
void slideCommand(EditHost& host, int code);

// An octave sign (1 8va, 2 15ma, 3 8vb, 4 15mb) on the selected non-empty beats or the cursor beat. The range
// selection is switched off once the sign is committed.
void octaveCommand(EditHost& host, int value);

// Tremolo picking of the duration value (8, 16, 32) on the notes of the selected beats or the cursor note.
void tremoloPickingCommand(EditHost& host, int value);

// The wah of a beat's mix-table change: -1 switches its display, 0 open, 100 closed, -2 off; the same value
// twice switches it off again, and a mix-table change that then holds nothing else disappears. A beat without
// an "effect" object is left alone.
void toggleWah(Json& beat, int value);

// toggleWah on the cursor beat, committed as "Wah".
void wahCommand(EditHost& host, int value);

}
