#pragma once
// Re-frets every note of a track onto the track's (new) strings so that each note keeps the pitch it sounded
// under the old tuning. Keeps no state: safe to run on any thread, each call on its own JSON.
#include "model/json.h"
#include "tools/struck_tie_places.h"

#include <set>

namespace tesk::editing {

// Strict placement (both flags false) returns false and leaves newTrack unchanged when some note has no place;
// deleting placement removes such notes; octave-shifting placement may move notes by whole octaves first.
bool preserveTuningPitches(const Json& oldTrack, Json& newTrack, bool deleteUnplayable, bool octaveShiftUnplayable);

// Where a pitch tool may put the notes it moved (those whose fret differs from the note at the same place of the
// old track; the others keep the retuning's own limit of fret 255): anywhere up to fret 255; only within the
// track's frets ("fretCount", 24 when missing, at most 99); or within them where some string holds the note and
// beyond them, up to fret 99 (the last a score file keeps), where none does. Notes above the neck's reach are
// octave-shifted down, as notes above MIDI 127 are. On a neck (any reach but Unlimited), where notes of a beat must
// change strings, they take the shape a hand plays there (chooseChordShape). A part whose file gives it no strings
// (every string tuned to 0, frets equal to its pitches) has no neck: its notes are placed as with Unlimited
// whatever the reach. Hiding a guitar's tablature leaves its neck as it is.
enum class NeckReach { Unlimited, WithinNeck, BeyondNeckKept };

// What a placement lost, by bar (from 0): notes removed for want of any place, the natural harmonics among them
// (no string has a node that sounds them), and notes shifted by octaves onto a pitch that another note of their
// tick sounds, so that the two are heard as one.
struct PlacementLosses {
    std::set<int> removed;
    std::set<int> merged;
    std::set<int> harmonics;
};

// The same after a pitch tool moved the notes of newTrack: each fret (grace and trill frets too) is the distance
// above the old open string of the pitch it must sound, which may lie under the capo or below the nut. With
// BeyondNeckKept and no flag, notes go beyond the neck only where no placement of their beat keeps them on it,
// and the call fails when some note has no place even there. `losses`, when given, gathers what was lost.
// On a neck, notes of every voice that sound together, a note held from before included, share out the strings,
// one note a string, but where the score had two on one string; only notes of one bar that start together are
// placed as a chord, and beats that sound together are placed together where one by one they would lose, shift,
// stretch or cross a note (tools/sounding_together.h). Shifting by octaves takes the fewest octaves, then leaves
// the notes the tool did not move, keeps the hand within its span, shifts no note onto a pitch its beat holds, and
// moves the fewest notes. A slide or hammer-on keeps its two notes on one string. A tie in `struckTies`
// (struckTiePlaces of the old track) holds nothing and is placed as the note it sounds; every other tie lands where
// the note it continues went.
bool placeMovedPitches(const Json& oldTrack, Json& newTrack, bool deleteUnplayable, bool octaveShiftUnplayable,
                       NeckReach reach = NeckReach::Unlimited, PlacementLosses* losses = nullptr,
                       const NotePlaces& struckTies = {});

// Retuning after the user changed a track's strings or capo: as preserveTuningPitches, but a note that must move
// goes where a string holds it within the track's frets, its beat taking the shape a hand plays there, and beyond
// them, up to the last fret a score file keeps, only where no placement of its beat keeps it on the neck; a note
// already beyond the neck may stay there. Voices, ties and slides as in placeMovedPitches.
bool retuneOnNeck(const Json& oldTrack, Json& newTrack, bool deleteUnplayable, bool octaveShiftUnplayable,
                  const NotePlaces& struckTies = {});

// The bars (from 0) whose moved notes deleting placement would remove: where notes fit no string within the reach,
// named to the user before anything is applied. newTrack is read, not changed.
std::set<int> barsWithoutPlace(const Json& oldTrack, const Json& newTrack, NeckReach reach,
                               const NotePlaces& struckTies = {});

// What the answers to a retuning that fails would lose, by bar (from 0), named to the user before anything is
// applied: the notes retuneOnNeck finds no place for, even beyond the neck, and the natural harmonics among them
// (`removed`, `harmonics`), and the notes that shifting by octaves would put on a pitch their beat already holds
// (`merged`). newTrack is read, not changed.
PlacementLosses retuneLosses(const Json& oldTrack, const Json& newTrack, const NotePlaces& struckTies = {});

// Strict placement for the importers, whose staves read a track's "offset" as raising every string and count
// frets from there, negative ones included.
bool placeImportedPitches(const Json& oldTrack, Json& newTrack);

}
