#pragma once
// The one description of the Rivare Pro 3, 4 and 5 file layout above the primitive transfers.
#include "formats/gp/codec_stream.h"

#include <QByteArray>

#include <functional>

namespace tesk::gp {

// Reading (stream.writing false): `song` starts as a copy of the "Song" template and the result is
// the finished ScoreDocument. Writing: the same as writeSong, and the result is `song` as it came.
Json transferSong(CodecStream& stream, Json song);

// Receives one bar of a song being read: its track and bar index (from 0) and its record.
using BarReader = std::function<void(int track, int bar, const Json& measure)>;

// Reads like transferSong but keeps no bars: each is handed to readBar as soon as it is read, and the
// tracks of the returned document have empty "measures". Lets a caller check a large file bar by bar
// without holding all of its document.
Json readSongByBars(CodecStream& stream, const BarReader& readBar);

// Receives each bar of a song being read just before the song keeps it: track and bar index (from 0), the
// song read so far (song header, bar headers and track records complete) and the bar's record.
using BarWatcher = std::function<void(int track, int bar, const Json& song, const Json& measure)>;

// Reads like transferSong, from a fresh "Song" template, and shows each bar to seeBar as it is kept.
Json readSongSeeingBars(CodecStream& stream, const BarWatcher& seeBar);

// Appends the file's bytes for `song` to stream.bytes (stream.writing true). Each section normalises
// a scratch copy of the one record in hand, never a copy of the whole document.
void writeSong(CodecStream& stream, const Json& song);

// Runs writeSong and returns the bytes of the file (version 5.00 when the song's "versionTuple" is
// [5, 0, 0] and it holds nothing that only 5.10 keeps, else 5.10). No pre-save checks are made here.
QByteArray encodeSongBytes(const Json& song);

}
