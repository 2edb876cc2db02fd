#pragma once
// Chord diagrams of Rivare Pro 3-5 beats in the old and the new layout, and pitch-class objects.
#include "formats/gp/codec_stream.h"

#include <string>

namespace tesk::gp {

// Transfers the chord diagram of a beat; reading replaces `chord` with a fresh "Chord". Writing always
// uses the new layout, as every version 5 file does: a chord is written as versionFiveChord gives it.
void transferChord(CodecStream& stream, Json& chord, int stringCount);

// The chord as a version 5 file holds it and reads it back, for a track of stringCount strings: the new
// layout, every part filled as reading it gives it (pitch classes, enumerations, seven omissions and
// fingerings, one fret per string). A diagram in the old layout of version 3 and 4 files keeps its name,
// first fret and frets, with no root, chord type or fingering, and is shown. Throws "GP5 integer is outside
// the format range" for a part the layout cannot store, and the JSON library's error for a mistyped part.
Json versionFiveChord(const Json& chord, int stringCount);

// A new "PitchClass"; an accidental of 100 derives the accidental from the pitch class.
Json makePitchClass(int just, int accidental, const std::string& intonation);

}
