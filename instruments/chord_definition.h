#pragma once
// A chord as a plain record of codes, the tones it implies, and the "Chord" objects of the score that carry it
// together with its diagram.
#include "model/json.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>

namespace tesk::chords {

struct Definition {
    int root = 0;
    int type = 0;
    int extension = 0;
    int tonality = 0;
    int fifth = 0;
    int ninth = 0;
    int eleventh = 0;
    int bass = 0;
    bool sharp = true;
    bool add = false;
    std::array<bool, 7> omissions{};
    friend bool operator==(const Definition&, const Definition&) = default;
};

// Semitones above the root for root, third, fifth, seventh, ninth, eleventh and thirteenth; -1 where absent.
std::array<int, 7> toneIntervals(const Definition& d);
unsigned pitchClassMask(const Definition& d);
Json pitchClass(int value, bool sharp);
Json blankChord(int strings);
void toJson(Json& chord, const Definition& d);
// How many strings, from string 1 on, one finger laid flat at the fret lies across (string 1 first, -1 muted): up to
// the first open string or string fretted lower, holding the strings fretted at that fret among them. 0 when no
// barre can be laid there: fewer than two strings to hold, or a string beyond fretted at the same fret, whose
// finger would have to reach across the flat one.
std::size_t barreReach(std::span<const int> strings, int fret);
void autoFingering(Json& chord);
// The definition a Chord object stores; missing or mistyped members count as their defaults, a missing or
// malformed "bass" as the root.
Definition fromJson(const Json& chord);
// A chord that carries only its name: no diagram ("newFormat" false, "firstFret" 0) and no definition.
Json nameOnlyChord(const std::string& name, int strings);

}
