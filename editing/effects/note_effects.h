#pragma once
// The playing techniques of notes and beats switched on and off: legato, palm mute, staccato, vibrato, natural
// harmonics, wide vibrato, fade-in and pick strokes; let ring and accents, which also set the length and
// velocity; and the marks of the cursor beat: tapping, slap, pop and fingerings. Each is one undo step.
#include "editing/edit_host.h"
#include "model/json.h"

#include <QString>

namespace tesk::editing {

// The toggles of one command: when every target carries the effect it is removed from all, otherwise set on all.
// Targets are the notes (or, for "BeatEffect_" ids, the beats with notes) of the selected beats; over a range
// only normal notes, at the cursor the normal or tied note on the cursor string. Committed as "Note effect".
void noteEffectCommand(EditHost& host, const QString& id);

// "NoteEffect_LetRing", "NoteEffect_Accent" and "NoteEffect_HeavyAccent": normal notes (and dead notes for the
// accents). An accent adds 16 to the velocity, a heavy accent 32, taking off the boost the note had first.
void articulationCommand(EditHost& host, const QString& id);

// Whether one target already carries the effect of a "NoteEffect_"/"BeatEffect_" id of noteEffectCommand: the
// note's (or beat's) "effect" object is given.
bool noteEffectPresent(const QString& id, const Json& effect);

// "Fingering_Left0".."Fingering_Right4" on the notes of the cursor string, "BeatEffect_Tapping", "_Slap" and
// "_Pop" on the cursor beat; each note or beat toggles by itself.
void notationMarkCommand(EditHost& host, const QString& id);

}
