#pragma once
// The window's side of the piano roll's edits: one insert, move, resize or delete, a batch of moves or pasted
// notes, a batch of deletes, and the edits of a drum track, each turned into edited copies of the touched bars and
// committed as one undo step. An edit that cannot be placed beeps and commits nothing; model refusals propagate
// to the caller, which shows them.
#include "editing/edit_host.h"
#include "pianoroll/piano_roll_edit.h"

#include <QList>

#include <functional>
#include <optional>

namespace tesk {
struct Track;
}

namespace tesk::pianoRoll {

// The string the drum pads prefer for a drum note (the first pad playing it), none when no pad does.
using PadString = std::function<std::optional<int>(int drumNote)>;

// Where an inserted note landed, for the canvas to select it: the start of its beat, its pitch without
// transposition, its string, and its bar.
struct PlacedNote {
    int bar = 0;
    int beat = 0;
    int tick = 0;
    int pitch = 0;
    int string = 1;
};

// One edit of a pitched track (a drum track's goes to applyDrumPianoRollEdits). The placed note of a committed
// insert or move.
std::optional<PlacedNote> applyPianoRollEdit(editing::EditHost& host, const PianoRollEdit& edit,
                                             const PadString& pads = {});

// Inserts or moves of one track and voice as one step, every note at its own target; a drum track's go to
// applyDrumPianoRollEdits.
void applyPianoRollEdits(editing::EditHost& host, const QList<PianoRollEdit>& edits, const PadString& pads = {});

// Edits of one drum track and voice as one step; the first note that cannot be placed stops all of them.
// `liveTrack` is the live score's track of the first edit, as the pitched paths found it before handing over.
void applyDrumPianoRollEdits(editing::EditHost& host, const Track& liveTrack, const QList<PianoRollEdit>& edits,
                             const PadString& pads = {});

// The deletes of a selection, with their tied continuations, as one "Piano roll: delete notes" step. True when
// the list reached its commit.
bool deletePianoRollNotes(editing::EditHost& host, const QList<PianoRollEdit>& edits);

}

namespace tesk::pianoRoll {

// The duration value a "+" (shorter: twice the value) or "-" (half of it) step gives, within 1..64.
int steppedDurationValue(int value, bool shorter);

}
