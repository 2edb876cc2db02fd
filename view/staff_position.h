#pragma once
// Where a compiled note sits on the notation staff: its spelled step and accidental, its octave sign, and the
// fixed places and heads of drum notes.
#include "model/measure.h"
#include "model/pitch_spelling.h"
#include "model/score.h"

namespace tesk::engraving {

struct StaffPosition {
    int step = 0;
    int alteration = 0;
    bool dead = false;  // note type 3
    int notehead = 0;   // 0 for pitched notes; the music-font code of a drum note's head
    bool operator==(const StaffPosition&) const = default;
};

// The top line of the notation staff (F5).
inline constexpr int topLineStep = 38;

// Octave steps added for a beat's octave sign: none +7, 8va 0, 15ma -7, 8vb +14, 15mb +21.
int octaveSignShift(int octave);

// The key signature a track's notes are written in when the bar's key is `key`: the same key unless the track is
// written in another key than it sounds (its written transposition is not whole octaves), then that key moved with
// it, spelt with the fewer accidentals (on a tie, flats in a flat key and sharps otherwise).
int writtenKey(const Track& track, int key);

// The written place of a note in a bar of key `key` (as the bar sounds) when the track's notation is shown
// transposed by `transposition` semitones (the page's choice for the track, which the shared score never holds),
// on top of the track's own written transposition; throws std::out_of_range for a string outside the track's
// tuning.
StaffPosition noteStaffPosition(const Track& track, const Note& note, int key, int transposition);

// The fixed place of a General MIDI drum key on a percussion staff.
StaffPosition drumStaffPosition(int drumKey);

}
