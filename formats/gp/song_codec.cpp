// The song layout driver: every section of a Rivare Pro 3, 4 or 5 file in file order, in the
// direction the stream's writing flag gives.
#include "formats/gp/song_codec.h"

#include "formats/gp/song_sections.h"

#include <QCryptographicHash>

namespace tesk::gp {

Json transferSong(CodecStream& stream, Json song)
{
    SongTransfer transfer;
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
    if (!stream.writing)
        refreshTrackChannels(song, transfer);
    transferBars(stream, song, transfer);
    if (stream.writing)
        return song;

    const QByteArray digest = QCryptographicHash::hash(stream.bytes, QCryptographicHash::Sha256).toHex();
    Json document = Json::object();
    document["schema"] = "tesk.score";
    document["schemaVersion"] = 2;
    document["sourceVersion"] = version;
    document["song"] = std::move(song);
    document["sourceSha256"] = digest.toStdString();
    return document;
}

QByteArray encodeSongBytes(const Json& song)
{
    CodecStream stream;
    stream.writing = true;
    transferSong(stream, song);
    return stream.bytes;
}

}
