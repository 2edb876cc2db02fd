#pragma once
// A string for every imported note, so that notes sounding together never share a string, no note lies below
// its string's open pitch or above the track's last fret, and each chord is fingered as a guitarist would: higher
// notes on higher strings, low on the neck, the fretted notes sounding together within one hand span (five
// frets) and close to the chord before. A quick pass places chord by chord in time, ending a held note where the
// next chord finds no room or no hand span beside it; a bounded search over all notes takes over when that pass
// cannot place the notes struck together.
#include "formats/midi/midi_import.h"

#include <QString>

#include <map>
#include <vector>

namespace tesk::midiImport {

// String indexes (0 = string 1) by note id, every fret within 0..fretCount. Held notes that would leave a later
// chord no string or no hand span are ended where it is struck (the notes' ends change; their number goes to
// shortened); notes struck together wider than a hand keep the narrowest fingering there is. True with one entry
// per note; false with an empty map when no layout exists. Throws "Fingering search is too complex for this
// tuning. Choose another tuning or simplify overlapping notes." when the notes struck together find no strings
// in time and the search over all notes passes its step limit.
bool placeNotes(std::vector<Note>& notes, const std::vector<int>& tuning, int fretCount, std::map<int, int>& stringOf,
                int* shortened = nullptr);

// The quick pass alone, keeping every length: each chord as it starts, against the strings still held, the
// cheapest fingering by the automatic finger positioning's measure (low frets, a narrow span, little movement)
// within one hand span where it can be, strings in pitch order where they can be. False as soon as a chord
// cannot be placed.
bool placeGreedy(const std::vector<Note>& notes, const std::vector<int>& tuning, int fretCount,
                 std::map<int, int>& stringOf);

// Why the notes cannot be placed, as the user reads it: a note out of reach of the strings or frets, or more
// notes struck at once than strings. Empty when none of these is the cause.
QString placementProblem(const std::vector<Note>& notes, const std::vector<int>& tuning, int fretCount);

// The name of a MIDI key as the messages give it: "C#4", middle C being "C4".
QString keyName(int pitch);

// The most notes struck at one tick.
int mostStruckAtOnce(const std::vector<Note>& notes);

}
