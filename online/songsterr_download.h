#pragma once
// The pieces of a song's download that need no network: where its notation files are, the checks on its
// metadata, the file it is saved as, and the save itself.
#include <QString>
#include <QUrl>

#include <cstdint>

#include "model/json.h"

namespace tesk::online {

// The largest reply of any one request of the tab browser (12 MiB).
inline constexpr qint64 maxReplyBytes = 12582912;
// The largest notation of one song, all its tracks together (64 MiB).
inline constexpr qint64 maxSongBytes = 67108864;
inline constexpr int maxSongTracks = 100;

// What the metadata says about a song's notation files.
struct NotationSource {
    int revisionId = 0;
    QString image;
    int trackCount = 0;
};

// Throws "The song has no usable track metadata." when the metadata has no 1..100 tracks, no usable "image"
// (1..128 of letters, digits, "_", "." and "-", not starting with ".") or a "revisionId" that is a number but
// no id; "Invalid Songsterr CDN path." when "image" holds "/" or "..". A missing "revisionId" is 0.
NotationSource notationSource(const Json& meta);

// "/api/meta/<song id>" on the service.
QUrl metadataUrl(const QUrl& service, int songId);

// "/<song id>/<revision id>/<image>/<index>.json" on the content host.
QUrl notationUrl(const QUrl& content, int songId, const NotationSource& source, int index);

// "artist - title" as a file name without its suffix: in composed form, control characters and
// < > : " / \ | ? * as "_", trimmed, cut between characters to at most 150 UTF-16 units and to as many UTF-8
// bytes as leave room for a " (n).gp5" suffix and seven bytes more (room for a ".bak") within 255 bytes.
QString downloadFileStem(const QString& artist, const QString& title);

// The first of "<stem>.gp5", "<stem> (2).gp5", "<stem> (3).gp5", ... that does not exist in folder. Throws
// when none up to 9999 is free.
QString freeDownloadPath(const QString& folder, const QString& stem);

// The application data folder's "Downloads".
QString downloadsFolder();

// Checks the document as a score, then saves it as a verified ".gp5" under the first free name for artist and
// title in folder, which is created when missing ("Unable to create downloads directory." when it cannot be).
// Returns the path written. A refusal writes nothing.
QString saveDownloadedSong(const Json& document, const QString& folder, const QString& artist, const QString& title);

}
