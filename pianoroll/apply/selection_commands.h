#pragma once
// The commands that act on the notes selected in the piano roll: semitone and string moves of whole tie chains,
// and note and beat effects switched on or off for every selected note, each one undo step.
#include "editing/edit_host.h"
#include "model/json.h"
#include "pianoroll/piano_roll_edit.h"

#include <QList>
#include <QString>

namespace tesk {
class Score;
}

namespace tesk::pianoRoll {

// Whether the effect command may act on every selected note of a pitched track.
bool effectAllowed(const Score& score, const QString& id, const QList<PianoRollEdit>& selected);

// The effects opened in their dialog, and those switched on and off directly.
bool isDialogEffect(const QString& id);
bool isToggleEffect(const QString& id);

// "Note_TransposeUpSemitone", "Note_TransposeDownSemitone", "Note_MoveUp" and "Note_MoveDown" on the selected
// notes and their tie chains, committed under the label; a move off the strings, the frets or the pitch range, or
// onto a string held at that moment, beeps and changes nothing.
void positionCommand(editing::EditHost& host, const QString& id, const QList<PianoRollEdit>& selected,
                     const QString& label);

// A toggle effect on the selected notes: set on all unless all carry it, then taken from all. True when it
// committed.
bool toggleEffect(editing::EditHost& host, const QString& id, const QList<PianoRollEdit>& selected);

// After a dialog effect changed the first selected note (measures before it ran given), the same result for the
// other selected notes as an "Apply selected note effect" step; false when the dialog changed nothing.
bool copyDialogEffect(editing::EditHost& host, const QString& id, const QList<PianoRollEdit>& selected,
                      const Json& measuresBefore);

}
