#pragma once
// The quick edits of the cursor beat and the cursor moves the window runs itself: tying a beat or a note,
// copying a beat to the end of its voice, switching the edited voice and selecting the whole track.
#include "editing/edit_host.h"
#include "model/json.h"

namespace tesk::editing {

// "Beat_Link": ties the empty strings of the cursor beat to the notes before them; a cursor after the last
// beat first gets a rest of `duration`. One undo step "Tie beat" that auditions the bar.
void tieBeatCommand(EditHost& host, const Json& duration);

// "Beat_CopyBeatToTheEnd": "Copy beat to end".
void copyBeatToEndCommand(EditHost& host);

// "Note_Tie": unties the cursor note or ties the cursor string to the note before it, as "Tie note", and lays the
// page out again for it. Where the tie would hold nothing, the status bar says why and nothing changes.
void tieNoteCommand(EditHost& host, const Json& duration);

// "Voice_Edit_1" and "Voice_Edit_2": the cursor goes to the voice's beat at the cursor tick (or after the
// voice's last beat, keeping the tick), and the range selection is cleared.
void switchVoice(EditHost& host, int voice);

// "Edit_SelectAll": a whole-bar range over every bar of the cursor track, reaching the end of the last beat of
// an overfull last bar. The cursor does not move. False when there is no track to select.
bool selectAll(EditHost& host);

}
