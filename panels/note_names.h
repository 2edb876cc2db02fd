#pragma once
// The names the instrument panels write on their notes: a shown scale's notes as the scale spells them, every
// other note by the key in force, sharps for a key of sharps or C, flats for a key of flats.
#include <QString>

#include <array>
#include <vector>

namespace tesk::keyboard {

// A name for each pitch class, C = 0.
using NoteNames = std::array<QString, 12>;

// Every pitch class with sharps ("C#", "A#") or with flats ("Db", "Bb").
NoteNames namesInKey(bool sharp);

// The notes of the scale on the root (degrees in semitones above it) as the scale spells them, the pitch classes
// it lacks with sharps or flats.
NoteNames namesWithScale(int scaleRoot, const std::vector<int>& degrees, bool sharp);

}
