#pragma once
// The record of one note of a Rivare Pro 3-5 beat.
#include "formats/gp/codec_stream.h"

namespace tesk::gp {

// The most notes a file may hold; reading the next one fails with "Note limit exceeded".
inline constexpr std::int64_t maxCodecNotes = 4000000;

// Transfers the note on `string` (1..7) of the beat; reading appends it to beat["notes"], writing
// takes it out of beat["notes"] (the beat being written is a scratch copy).
// noteEffectDefaults is the "NoteEffect" every note of this beat starts from when read.
void transferNote(CodecStream& stream, Json& beat, int string, int voiceIndex, const Json& track,
                  const Json& noteEffectDefaults);

}
