#pragma once
// The one description of the Rivare Pro 3, 4 and 5 file layout above the primitive transfers.
#include "formats/gp/codec_stream.h"

#include <QByteArray>

namespace tesk::gp {

// Reading (stream.writing false): `song` starts as a copy of the "Song" template and the result is
// the finished ScoreDocument. Writing: the same as writeSong, and the result is `song` as it came.
Json transferSong(CodecStream& stream, Json song);

// Appends the file's bytes for `song` to stream.bytes (stream.writing true). Each section normalises
// a scratch copy of the one record in hand, never a copy of the whole document.
void writeSong(CodecStream& stream, const Json& song);

// Runs writeSong and returns the bytes of the file (version 5.00 or 5.10 as the song's
// "versionTuple" says). No pre-save checks are made here.
QByteArray encodeSongBytes(const Json& song);

}
