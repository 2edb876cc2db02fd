#pragma once
// Notated rhythm from freely timed notes: starts snapped to a position grid, lengths rounded to a length grid,
// and any length written as the fewest plain, dotted and triplet values that add up to it exactly.
#include "formats/midi/midi_import.h"

#include <cstdint>
#include <vector>

namespace tesk::midiImport {

// The tick rounded to the nearest multiple of the grid, halves up, never below 0. In 64 bits: a tick near the
// last one a score holds can round past it.
std::int64_t quantizeTick(std::int64_t tick, int grid);

// Starts to the position grid; lengths rounded from the length as read to the length grid, at least one step,
// but never past the next start of the same key; strikes of one key on one grid point made one note (the notes
// sorted by start, ids kept); pitches moved by the octaves. Throws the score timeline's message when a quantized end passes the last tick a
// score can hold.
void quantizeNotes(std::vector<Note>& notes, int positionGrid, int lengthGrid, int octave);

// The Duration objects, in time order, whose lengths add up to the ticks: the fewest values, the longest first.
// Throws "The selected quantization grids create unsupported durations. Use matching straight or triplet grids."
// for a length that is not a multiple of 20 ticks or cannot be written (20 ticks).
std::vector<Json> durations(int ticks);

}
