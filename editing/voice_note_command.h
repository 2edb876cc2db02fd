#pragma once
// The "Voice_MoveNoteToActive" command: the note on the cursor string that the other voice plays at the cursor
// moves into the active voice, as one undo step.
#include "editing/edit_host.h"

namespace tesk::editing {

// Does nothing under the editing guard or with a range selection, and when the other voice has no note there;
// a string already used in the active voice at that time is reported on the status bar and nothing changes.
void moveVoiceNote(EditHost& host);

}
