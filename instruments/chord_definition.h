#pragma once
// A chord as a plain record of codes, the tones it implies, and the "Chord" objects of the score that carry it
// together with its diagram.
#include "model/json.h"

#include <array>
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
void autoFingering(Json& chord);
// The definition a Chord object stores; missing or mistyped members count as their defaults, a missing or
// malformed "bass" as the root.
Definition fromJson(const Json& chord);
// A chord that carries only its name: no diagram ("newFormat" false, "firstFret" 0) and no definition.
Json nameOnlyChord(const std::string& name, int strings);

}
