#pragma once
// A string for every imported note, so that notes sounding together never share a string, no note lies below
// its string's open pitch or above the track's last fret, and each chord is fingered as a guitarist would: higher
// notes on higher strings, low on the neck, within one hand span and close to the chord before. A quick pass
// places chord by chord in time; a bounded search over all notes takes over when that pass cannot place a chord.
#include "formats/midi/midi_import.h"

#include <QString>

#include <map>
#include <vector>

namespace tesk::midiImport {

// String indexes (0 = string 1) by note id, every fret within 0..fretCount. When no layout keeps every length,
// held notes are ended where a later chord finds no room (the notes' ends change; their number goes to
// shortened). True with one entry per note; false with an empty map when no layout exists. Throws "Fingering
// search is too complex for this tuning. Choose another tuning or simplify overlapping notes." when the search
// passes its step limit and cutting notes short does not help either.
bool placeNotes(std::vector<Note>& notes, const std::vector<int>& tuning, int fretCount, std::map<int, int>& stringOf,
                int* shortened = nullptr);

// The quick pass alone: each chord as it starts, against the strings still held, the cheapest fingering by the
// automatic finger positioning's measure (low frets, a narrow span, little movement), strings in pitch order
// where they can be. False as soon as a chord cannot be placed.
bool placeGreedy(const std::vector<Note>& notes, const std::vector<int>& tuning, int fretCount,
                 std::map<int, int>& stringOf);

// Why the notes cannot be placed, as the user reads it: a note out of reach of the strings or frets, or more
// notes at once than strings. Empty when none of these is the cause.
QString placementProblem(const std::vector<Note>& notes, const std::vector<int>& tuning, int fretCount);

}
