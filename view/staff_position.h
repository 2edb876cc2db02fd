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

// The written place of a note when the track's notation is shown transposed by `transposition` semitones (the
// page's choice for the track, which the shared score never holds); throws std::out_of_range for a string
// outside the track's tuning.
StaffPosition noteStaffPosition(const Track& track, const Note& note, int key, int transposition);

// The fixed place of a General MIDI drum key on a percussion staff.
StaffPosition drumStaffPosition(int drumKey);

}
