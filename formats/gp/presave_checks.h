#pragma once
// Note checks that run before a score is written as GP5: every note on a string the track has, at most
// one note per string in a beat, and every sounding note inside MIDI pitch 0..127. A refusal names the
// track, bar, voice, beat and string, so the window can jump to the note.
#include "formats/gp/save_result.h"
#include "model/json.h"

namespace tesk::gp {

// Throws when a note sits on a string outside 1..min(strings, 7) or shares its string with an earlier
// note of the same beat; fills *location (when given) with {"track", "bar", "voice", "beat", "string"}.
void checkStringAssignment(const Json& document, SaveFailure* location);

// Throws when a sounding note, or its grace note, would play outside MIDI pitch 0..127; fills *location
// (when given) as above.
void checkPitchRange(const Json& document, SaveFailure* location);

// Throws when a note carries an effect GP5 cannot store: a grace note whose fret lies outside 0..255,
// except a dead grace of fret -1 (as read from version 3 and 4 files) off a drum track, which is stored with
// fret 0; fills *location (when given) as above.
void checkNoteEffects(const Json& document, SaveFailure* location);

// Throws when a mix-table change lies between two beats (a non-zero "_gpifOffset") or keeps further changes inside
// its beat ("_gpifLaterTempos"), as a version 6-8 file or an edit that hands changes on may leave them: GP5 can
// only place one on its beat. The sentence names what the first sets and where it is heard, with what to do, and
// lists the others (the first ten and how many more); *location (when given) receives the first beat,
// {"track", "bar", "voice", "beat", "string": -1}.
void checkMixTablePlacement(const Json& document, SaveFailure* location);

// Throws when a track has more than seven strings, naming the track; *location (when given) receives
// {"track", "bar": -1, "voice": -1, "beat": -1, "string": -1}.
void checkTrackStrings(const Json& document, SaveFailure* location);

// Throws when a note's fret cannot come back from a GP5 file as it is: a fret or drum key outside 0..99
// (the file keeps no other), or a tied note whose fret differs from the one of the note it continues on its
// string in the same voice (the file stores a tied note without its fret); the advice names a fret only where it
// keeps the note's pitch, and otherwise to untie the note. Fills *location as above.
void checkNoteFrets(const Json& document, SaveFailure* location);

// Throws when a track shares its MIDI channel with an earlier track of another instrument or mixer
// setting: a GP5 file keeps one per channel. *location (when given) receives the track alone, as
// checkTrackStrings does.
void checkTrackChannels(const Json& document, SaveFailure* location);

// Throws when a direction sign (Coda, Segno, Fine, Da Capo and the other jumps) sits on more than one bar: a GP5
// file keeps one bar for each sign, so all but the last would be lost. The sentence names every such sign with its
// bars; *location (when given) receives the second bar of the first one named, {"track": -1, "bar", "voice": -1,
// "beat": -1, "string": -1}.
void checkDirectionSigns(const Json& document, SaveFailure* location);

// The beat checks above in one walk over the score, in the order a save makes them: mix-table placement,
// string assignment, pitch range (unless pitchChecked), note frets, note effects. The first check that
// refuses anywhere wins, at its first place.
void checkBeats(const Json& document, SaveFailure* location, bool pitchChecked);

}
