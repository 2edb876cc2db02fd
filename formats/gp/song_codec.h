#pragma once
// The one description of the Rivare Pro 3, 4 and 5 file layout above the primitive transfers.
#include "formats/gp/codec_stream.h"

#include <QByteArray>

namespace tesk::gp {

// Reading (stream.writing false): `song` starts as a copy of the "Song" template and the result is
// the finished ScoreDocument. Writing: `song` is a copy of the document's song, the file's bytes are
// appended to stream.bytes, and the result is the song with its song-level members normalised.
Json transferSong(CodecStream& stream, Json song);

// Runs transferSong in writing mode on a copy of `song` and returns the bytes of the file
// (version 5.00 or 5.10 as the song's "versionTuple" says). No pre-save checks are made here.
QByteArray encodeSongBytes(const Json& song);

}
