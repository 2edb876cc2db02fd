/*
 * Decodes the written bytes and compares each bar with the song's own as the reader hands it over,
 * because the finished document no longer holds the bars. The rest of the song and the bar counts
 * are compared once reading ends, and both results must agree.
 */
#include "formats/gp/read_back.h"

#include "formats/gp/read_score.h"
#include "formats/gp/save_normalized_song.h"
#include "formats/gp/song_codec.h"

#include <stdexcept>

namespace tesk::gp {

namespace {

// The bar list of track t of song, or nullptr when the song has no such track or list.
const Json* barsOf(const Json& song, int t)
{
    const auto tracks = song.find("tracks");
    if (tracks == song.end() || !tracks->is_array() || std::size_t(t) >= tracks->size())
        return nullptr;
    const Json& track = (*tracks)[std::size_t(t)];
    if (!track.is_object())
        return nullptr;
    const auto bars = track.find("measures");
    return bars == track.end() || !bars->is_array() ? nullptr : &*bars;
}

// Whether every track of song holds exactly barCount bars, as each track read back does.
bool allTracksHold(const Json& song, std::size_t trackCount, std::size_t barCount)
{
    for (std::size_t t = 0; t < trackCount; ++t) {
        const Json* bars = barsOf(song, int(t));
        if (!bars || bars->size() != barCount)
            return false;
    }
    return true;
}

}

ReadBack readBack(const QByteArray& bytes, const Json& song)
{
    if (bytes.size() > maxScoreBytes)
        throw ScoreTooLarge();
    bool sameBars = true;
    const auto compareBar = [&](int t, int m, const Json& bar) {
        // A difference sticks, but reading goes on, because the caller still gets the document.
        if (!sameBars)
            return;
        const Json* bars = barsOf(song, t);
        // The bounds come first, so a bar the song lacks counts as a difference instead of being
        // indexed.
        sameBars = bars && std::size_t(m) < bars->size()
            && sameCheckedBars((*bars)[std::size_t(m)], bar, song.at("tracks").at(std::size_t(t)),
                               measureHeaderOf(song, std::size_t(m)));
    };
    CodecStream stream;
    stream.bytes = bytes;
    ReadBack result{readSongByBars(stream, compareBar), false};
    const Json& readSong = result.document.at("song");
    // Bars beyond those read never reach compareBar: with five in the song and four read, the four
    // can match and only the count shows the fifth.
    result.same = sameBars && sameCheckedSongsWithoutBars(song, readSong)
        && allTracksHold(song, readSong.at("tracks").size(), readSong.at("measureHeaders").size());
    return result;
}

}
