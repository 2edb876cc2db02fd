#pragma once
// The record of one beat of one voice: flags, status, duration, tuplet, chord, text, beat effects,
// mix-table change, notes and, in version 5, the display flags.
#include "formats/gp/codec_stream.h"

namespace tesk::gp {

// Reading fills `beat`, a fresh copy of the "Beat" template; writing encodes a scratch copy.
// "start" becomes startTick in both directions.
void transferBeat(CodecStream& stream, Json& beat, int voiceIndex, int startTick, const Json& track);

// Whether a beat is an empty beat that carries nothing: the "Beat" template, whatever its "start". Real
// version 5 files hold a voice without beats as one such beat, so a voice of that one beat is the empty
// voice.
bool isBlankEmptyBeat(const Json& beat);

}
