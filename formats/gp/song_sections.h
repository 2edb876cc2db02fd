#pragma once
// The sections of the song layout that transferSong runs in file order, and the song-wide state
// they share while one song is transferred.
#include "formats/gp/codec_stream.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace tesk::gp {

// The song-wide table of MIDI channels holds this many; tracks name one of them from 1.
inline constexpr int channelCount = 64;

// Bars and beats of a song must start before this tick.
inline constexpr std::int64_t timelineLimit = std::int64_t(1) << 31;

struct SongTransfer {
    // The song-wide table of 64 MIDI channels; tracks name an index into it.
    std::vector<Json> channels;
    // Bar numbers of the 19 direction signs (version 5), -1 for none.
    std::array<int, 19> directionSlots{};
    int barCount = 0;
    int trackCount = 0;
    // Versions 3 and 4 keep one triplet feel for the whole song.
    int songTripletFeel = 0;
    // Reading: when set, receives each bar (track and bar index from 0) in place of the song keeping it.
    std::function<void(int track, int bar, const Json& measure)> readBar;
    // Reading: when set, sees each bar the song keeps just before it is kept, with the song read so far.
    std::function<void(int track, int bar, const Json& song, const Json& measure)> seeBar;
};

// Version text and song header up to the key signature; returns the version text.
std::string transferSongHeader(CodecStream& stream, Json& song, SongTransfer& transfer);
void transferChannelTable(CodecStream& stream, const Json& song, SongTransfer& transfer);
void transferDirectionSlots(CodecStream& stream, Json& song, SongTransfer& transfer);
void transferCounts(CodecStream& stream, Json& song, SongTransfer& transfer);
void attachDirectionSigns(Json& song, const SongTransfer& transfer);
void transferMeasureHeaders(CodecStream& stream, Json& song, SongTransfer& transfer);
void transferTracks(CodecStream& stream, Json& song, SongTransfer& transfer);
// Reading appends the bars to song's tracks (or hands them to transfer.readBar); writing reads them from writtenTracks, the tracks of the
// song being written (song then holds scratch copies of the track records only).
void transferBars(CodecStream& stream, Json& song, const Json& writtenTracks, const SongTransfer& transfer);

}
