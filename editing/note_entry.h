#pragma once
// The note-level rules of keyboard entry, on JSON copies of a measure: the pitch a fret sounds, new notes, the
// fret a dead note takes from an earlier note, the ghost-note velocity, the string chosen for a pitch, and the
// two-digit fret rule.
#include "model/json.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tesk {
struct Track;
}

namespace tesk::editing {

// The pitch of a fret on a string under a capo: the open string plus the larger of fret and capo.
int soundingPitch(int openPitch, int fret, int capo);

// The open pitch of a 1-based string of the track; 0 for a string the tuning does not have.
int openPitch(const Track& track, int string);

// A new note from the model's template: normal, on the string, with the velocity and fret 0.
Json newNote(int string, int velocity);

// The note of a beat on a 1-based string, or nullptr.
Json* noteOnString(Json& beat, int string);

// The fret a dead note takes on an empty string: that of the latest note on the string in the bar that starts
// before `tick`, in a beat that is not empty, of either voice (voice 0 first, then voice 1, the later one winning
// on equal starts); notes without a sounding type are skipped, a negative fret counts as 0, and without one it
// is 0.
int earlierFret(const Json& measure, std::int64_t tick, int string);

// A note becoming a ghost note plays softer: 16 less when accented, 32 less when heavily accented, never below 15,
// and it loses both accents.
void lowerGhostVelocity(Json& note);

// The string and fret a pitch is placed on at a beat start: among the strings no beat of the bar starting there
// uses, those where the pitch has a fret within the track's frets (the key itself on a percussion track, up to
// 127); the lowest fret wins, or with a preferred string (1-based) the nearest string, the lower string on a tie.
struct PlacedPitch {
    int string = 0;
    int fret = 0;
};
std::optional<PlacedPitch> placePitch(const Json& measure, std::int64_t tick, const Track& track, int fretCount,
                                      int pitch, int preferredString);

// Why a typed fret cannot go on a string of a pitched track, in the user's words: past the track's last fret, or
// sounding above MIDI note 127 under the capo. Empty when the fret fits.
std::optional<std::string> fretRefusal(const Track& track, int fretCount, int string, int fret);

// The MIDI pitch of a staff step (7 x octave + letter, C = 0) with its accidental.
int stepPitch(int step, int accidental);

// The semitones a beat's octave mark ("Octave" 1 to 4: 8va, 15ma, 8vb, 15mb) shifts a placed pitch by.
int octaveShift(const Json& beat);

}
