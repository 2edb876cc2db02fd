#pragma once
// A string for every imported note, so that notes sounding together never share a string and no note lies below
// its string's open pitch: a quick pass chord by chord in time, and a bounded search over all notes when that
// pass cannot place a chord.
#include "formats/midi/midi_import.h"

#include <map>
#include <vector>

namespace tesk::midiImport {

// String indexes (0 = string 1) by note id. On a percussion track every string takes every note. True with one
// entry per note; false with an empty map when no layout exists. Throws "Fingering search is too complex for this
// tuning. Choose another tuning or simplify overlapping notes." when the search passes its step limit.
bool placeNotes(const std::vector<Note>& notes, const std::vector<int>& tuning, bool percussion,
                std::map<int, int>& stringOf);

// The quick pass alone: each chord as it starts, against the strings still held, lowest fret first. False as
// soon as a chord cannot be placed, or once its own budget of undone tries is spent.
bool placeGreedy(const std::vector<Note>& notes, const std::vector<int>& tuning, bool percussion,
                 std::map<int, int>& stringOf);

}
