#pragma once
// A drum pad played into the score at the cursor: the pad's note leaves the cursor tick when it sounds there in
// either voice, else it is written on the free string nearest the pad's string, each as one undo step.
#include "editing/edit_host.h"
#include "model/json.h"

#include <cstdint>

namespace tesk::panels {

enum class PercussionClick {
    Ignored,  // no score, a load or save, playback, a playback position shown, or a pitched track
    Removed,  // one "Delete drum notes" step
    Entered,  // one "Enter fret" step
    Refused,  // no free string could take the note: nothing changed
};

// Removes from the beats of both voices that start at the tick every note with a type (not 0) whose "value" is
// the drum note; a beat left without notes becomes a rest. True when a note went.
bool removeDrumNotes(Json& measure, std::int64_t tick, int note);

// The pad click at the cursor. The range selection, the notation-entry flag and a pending first digit are cleared
// first. A commit that throws leaves the score, the history and the page's selection as they were, and the
// exception propagates to the caller's event boundary.
PercussionClick clickPercussionNote(editing::EditHost& host, int note, int string);

}
