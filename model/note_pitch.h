#pragma once
// The pitch a note sounds at as it is played: the open string plus the larger of fret and capo (a banjo's short
// fifth string below its own capo), moved by the note's harmonic. Playback plays it; the tie chain asks where the
// string is stopped, harmonic aside, to tell whether a tied note goes on sounding the note before it.
#include "model/score.h"

#include <cstdint>

namespace tesk {

// The open string's MIDI pitch; far out of every key's range for a string the track does not have, so that a
// note on it is dropped.
std::int64_t openStringPitch(const Track& track, int string);

// A fret stopped on a string: the open string plus the larger of fret and capo, the capo a banjo's short fifth
// string does not reach below its own fret 5 left out.
std::int64_t frettedPitch(const Track& track, int string, std::int64_t fret);

// The pitch of the string as the note stops it, its harmonic left aside (the fret itself on a percussion track): a
// tie is held when it stops its string where the note before it did, and then goes on sounding whatever that note
// sounds, a harmonic included.
std::int64_t stoppedPitch(const Track& track, const Note& note);

// The sounding pitch of a note on a non-percussion track (the fret itself on a percussion track), 64-bit because
// harmonic and fret fields are not bounded to a key; callers drop pitches outside 0..127.
std::int64_t notePitch(const Track& track, const Note& note);

}
