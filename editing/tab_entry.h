#pragma once
// Keyboard tab entry: one key press at the score page's cursor, or over its range selection, becomes a fret, a
// dead or ghost note, a deleted note or beat, a cursor move over beats, strings and bars (adding rests, and a bar
// at the end of the score), or a duration change handed to the rhythm commands. The page's key callback, the
// fret menu, the instrument panels, the dead- and ghost-note commands and the delete shortcut all enter here.
#include "editing/edit_host.h"

#include <Qt>

namespace tesk::editing {

// Takes one Qt key code; of the modifiers only Shift and Control count, and only with Left and Right. Refused
// keys do nothing. A failure of the rest filler or of a commit is thrown before anything changed: the score, the
// history, the cursor and the range stay as they were.
void editSelection(EditHost& host, int key, Qt::KeyboardModifiers modifiers);

}
