#pragma once
// How a sounding pitch is written in a key: the letter and accidental the page draws a note with, from the key,
// the note's swapped accidentals and the letter a file writes it with.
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

// The pitch a pitched note sounds before the page transposes it: the open string plus the larger of fret and
// capo, clamped to 0..127; throws std::out_of_range for a string outside the track's tuning.
int concertPitch(const Track& track, const Note& note);

// How a pitched note is spelt at the pitch it sounds, in the key the bar sounds in, whatever the track is written
// in: the file's letter while the note still sounds it, else the key's; throws as concertPitch does.
Spelling soundingSpelling(const Track& track, const Note& note, int key);

// The swapped-accidentals flag that draws the note, once its written letter is gone, as it is drawn now with it
// (untransposed, in the key in force): a file that keeps only the flag (version 3-5) stores this one. The flag
// turns round only where the other one draws the written letter and accidental; a note that no longer sounds
// its written pitch, or whose spelling no flag reaches (a double sharp or flat, E#, B#, Cb or Fb outside the
// keys that hold them), keeps its own.
bool heldSwapAccidentals(const Note& note, int concert, int key);

}
