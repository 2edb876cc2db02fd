// The song layout driver: every section of a Rivare Pro 3, 4 or 5 file in file order, in the
// direction the stream's writing flag gives.
#include "formats/gp/song_codec.h"

#include "formats/gp/song_sections.h"
#include "formats/gp/version_510_fields.h"

#include <QCryptographicHash>

namespace tesk::gp {
namespace {

// Every section in file order; returns the version text. Writing, `song` is a scratch copy of the
// song-level members and track records, and the bars are read from writtenTracks.
std::string transferSections(CodecStream& stream, Json& song, const Json& writtenTracks, const BarReader& readBar = {},
                             const BarWatcher& seeBar = {})
{
    SongTransfer transfer;
    transfer.readBar = readBar;
    transfer.seeBar = seeBar;
    const std::string version = transferSongHeader(stream, song, transfer);
    const bool gp5 = stream.major == 5;
    transferChannelTable(stream, song, transfer);
    if (gp5)
        transferDirectionSlots(stream, song, transfer);
    transferCounts(stream, song, transfer);
    transferMeasureHeaders(stream, song, transfer);
    if (gp5 && !stream.writing)
        attachDirectionSigns(song, transfer);
    transferTracks(stream, song, transfer);
    transferBars(stream, song, writtenTracks, transfer);
    return version;
}

// The song without the bars of its tracks: what the sections of the write direction normalise.
Json songRecords(const Json& song)
{
    Json records = copyWithout(song, "tracks");
    const auto tracks = song.find("tracks");
    if (tracks == song.end())
        return records;
    if (!tracks->is_array()) {
        records["tracks"] = *tracks;
        return records;
    }
    Json trackRecords = Json::array();
    for (const Json& track : *tracks)
        trackRecords.push_back(copyWithout(track, "measures"));
    records["tracks"] = std::move(trackRecords);
    return records;
}

// The finished ScoreDocument around a song just read from stream.
Json readDocument(const CodecStream& stream, Json song, const std::string& version)
{
    const QByteArray digest = QCryptographicHash::hash(stream.bytes, QCryptographicHash::Sha256).toHex();
    Json document = Json::object();
    document["schema"] = "tesk.score";
    document["schemaVersion"] = 2;
    document["sourceVersion"] = version;
    document["song"] = std::move(song);
    document["sourceSha256"] = digest.toStdString();
    return document;
}

}

Json transferSong(CodecStream& stream, Json song)
{
    if (stream.writing) {
        writeSong(stream, song);
        return song;
    }
    const std::string version = transferSections(stream, song, Json());
    return readDocument(stream, std::move(song), version);
}

Json readSongByBars(CodecStream& stream, const BarReader& readBar)
{
    Json song = codecTemplate("Song");
    const std::string version = transferSections(stream, song, Json(), readBar);
    return readDocument(stream, std::move(song), version);
}

Json readSongSeeingBars(CodecStream& stream, const BarWatcher& seeBar)
{
    Json song = codecTemplate("Song");
    const std::string version = transferSections(stream, song, Json(), {}, seeBar);
    return readDocument(stream, std::move(song), version);
}

void writeSong(CodecStream& stream, const Json& song)
{
    Json records = songRecords(song);
    // A song read from a version 5.00 file is written as one while it holds nothing that only 5.10 keeps. The whole
    // song decides, since the records leave out the bars and their Mix Table changes.
    const auto version = records.find("versionTuple");
    if (version != records.end() && *version == Json::array({5, 0, 0}) && needsVersion510(song))
        *version = Json::array({5, 1, 0});
    const Json noTracks;
    const auto tracks = song.find("tracks");
    transferSections(stream, records, tracks == song.end() ? noTracks : *tracks);
}

QByteArray encodeSongBytes(const Json& song)
{
    CodecStream stream;
    stream.writing = true;
    writeSong(stream, song);
    return stream.bytes;
}

}
