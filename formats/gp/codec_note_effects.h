#pragma once
// Bend curves (note bends and beat tremolo bars) and the note-effects block of Rivare Pro 3-5 notes.
#include "formats/gp/codec_stream.h"

namespace tesk::gp {

// Reading replaces `bend` with a new "BendEffect", or with null for a curve without points.
void transferBend(CodecStream& stream, Json& bend);

// notePitch: open string + capo + fret; only version 3/4 artificial harmonics use it.
void transferNoteEffects(CodecStream& stream, Json& noteEffect, int notePitch);

}
