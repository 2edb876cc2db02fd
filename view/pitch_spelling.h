#pragma once
// How a sounding pitch is written in a key, and where a compiled note sits on the notation staff.
#include "model/measure.h"
#include "model/score.h"

#include <optional>

namespace tesk::engraving {

// step = 7 * octave + letter (C = 0 ... B = 6); MIDI 60 is step 28; alteration -1, 0 or +1 from the key, -2 to +2
// where the file writes a double flat or double sharp.
struct Spelling {
    int step = 0;
    int alteration = 0;
    bool operator==(const Spelling&) const = default;
};

struct StaffPosition {
    int step = 0;
    int alteration = 0;
    bool dead = false;  // note type 3
    int notehead = 0;   // 0 for pitched notes; the music-font code of a drum note's head
    bool operator==(const StaffPosition&) const = default;
};

// The top line of the notation staff (F5).
inline constexpr int topLineStep = 38;

// Key in fifths (-7..7, negative = flats); swap turns the sharp/flat preference round.
Spelling computeSpelling(int pitch, int key, bool swap);
// Table lookup for keys -7..7 and pitches 0..127, computed otherwise.
Spelling spell(int pitch, int key, bool swap);

// The table of every key (-7..7), pitch (0..127) and preference, index ((key + 7) * 128 + pitch) * 2 + swap.
inline constexpr int spellingTableSize = 15 * 128 * 2;
void buildSpellingTable(Spelling* table);

// +1 when the key signature sharpens the letter (0..6), -1 when it flattens it, else 0.
int keyAccidental(int letter, int key);

// How the file writes the note (its letter and accidental, double ones included) when the note has the file's
// written pitch, still sounds it (concert, before the transposition) and is shown transposed by whole octaves;
// the other letter, spelled in the key, when its accidentals are swapped. Nothing otherwise.
std::optional<Spelling> fileSpelling(const Note& note, int concert, int transposition, int key);

// Octave steps added for a beat's octave sign: none +7, 8va 0, 15ma -7, 8vb +14, 15mb +21.
int octaveSignShift(int octave);

// The written place of a note when the track's notation is shown transposed by `transposition` semitones (the
// page's choice for the track, which the shared score never holds); throws std::out_of_range for a string
// outside the track's tuning.
StaffPosition noteStaffPosition(const Track& track, const Note& note, int key, int transposition);

// The fixed place of a General MIDI drum key on a percussion staff.
StaffPosition drumStaffPosition(int drumKey);

}
