#pragma once
// A tuning of a row's own strings and frets for an imported track that no tuning of the library holds: one that
// holds its notes, found by moving the row's tuning or by spreading its strings, and whether none at all can.
// A string may be tuned to any MIDI pitch, so the strings and frets alone set what a tuning can hold.
#include "formats/midi/midi_import.h"

#include <cstddef>
#include <vector>

namespace tesk::midiImport {

// The row's tuning moved as little as its strings and frets need to reach the lowest and the highest note, else
// its strings spread evenly from the lowest note up to the open pitch whose last fret is the highest note: the
// first of these on which every note finds a string, string 1 first as the row's. Empty when neither holds them.
std::vector<int> retuningThatHolds(const std::vector<Note>& notes, const std::vector<int>& tuning, int fretCount);

// Whether no tuning of this many strings holds the notes within the frets, whatever each string's pitch: more
// notes are struck at once than there are strings, or the notes lie so far apart that more strings are needed to
// reach them all than there are, each string reaching from its open pitch up to its last fret.
bool noTuningOfStringsHolds(const std::vector<Note>& notes, std::size_t stringCount, int fretCount);

}
