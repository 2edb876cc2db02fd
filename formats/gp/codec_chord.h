#pragma once
// Chord diagrams of Rivare Pro 3-5 beats in the old and the new layout, and pitch-class objects.
#include "formats/gp/codec_stream.h"

#include <string>

namespace tesk::gp {

// Transfers the chord diagram of a beat; reading replaces `chord` with a fresh "Chord".
void transferChord(CodecStream& stream, Json& chord, int stringCount);

// A new "PitchClass"; an accidental of 100 derives the accidental from the pitch class.
Json makePitchClass(int just, int accidental, const std::string& intonation);

}
