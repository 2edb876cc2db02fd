#pragma once
// The piano roll's clipboard payload: one entry per copied note, its start relative to the earliest copied note,
// its shown pitch, its length and its whole Note object. Reading checks every entry before anything is pasted, so
// a payload from outside either pastes whole or not at all.
#include "model/json.h"

#include <optional>
#include <vector>

namespace tesk::pianoRoll {

inline constexpr int mostPastedNotes = 4096;
inline constexpr int longestPastedNote = 131072;
inline constexpr int furthestPastedDelta = (1 << 30) - 1;

struct PianoEntry {
    int deltaTick = 0;
    int pitch = 0;
    int length = 1;
    Json note;  // null when the entry carried none
};

// The entries of a "piano" payload: an array of 1..mostPastedNotes objects with integer "deltaTick"
// (0..furthestPastedDelta), "pitch" (0..127) and "length" (1..longestPastedNote), and a "note" the score can hold
// when present. None when anything fails.
std::optional<std::vector<PianoEntry>> readPianoPayload(const Json& payload);

// Whether a "note" object can be placed: null, or a Note the model compiles (its string, fret, type and length are
// replaced when it is placed).
bool pastedNoteAcceptable(const Json& note);

}
