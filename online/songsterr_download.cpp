/*
 * Covers the steps of a download around its network requests. The metadata is first reduced to a
 * checked NotationSource, from which the address of each notation file is built. Once the song is
 * converted, saveDownloadedSong checks it, makes the folder, derives a file name from artist and
 * title, and writes to the first free path. Failures are reported by exceptions whose text is a
 * full sentence.
 */
#include "online/songsterr_download.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBoundaryFinder>

#include <stdexcept>

#include "formats/gp/gp5_save.h"
#include "model/score.h"
#include "online/songsterr_members.h"
#include "online/songsterr_search.h"
#include "online/url_policy.h"

namespace tesk::online {

namespace {

constexpr int maxStemUnits = 150;
constexpr int maxNameBytes = 255;
// Kept free of the 255 bytes a name may have, so that a ".bak" of the file fits beside it.
constexpr int temporarySuffixBytes = 7;
constexpr int largestCopyNumber = 9999;
// " (9999).gp5"
constexpr int largestSuffixBytes = 11;

[[noreturn]] void refuseMetadata()
{
    throw std::runtime_error("The song has no usable track metadata.");
}

bool usableImage(const QString& image)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_.-]{1,128}$"));
    return form.match(image).hasMatch() && !image.startsWith(QLatin1Char('.'));
}

// The longest prefix that ends between two user-perceived characters and fits both limits.
QString cutBetweenCharacters(const QString& text, int maxUnits, int maxBytes)
{
    // Both limits are tested before a character is accepted, so one that would cross either is
    // dropped whole, and surrogate pairs and combining marks are not split.
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    qsizetype bytes = 0;
    qsizetype start = 0;
    // The finder returns -1 past the end, which ends the loop; an empty text gives an empty
    // result.
    for (qsizetype end = boundaries.toNextBoundary(); end > 0; end = boundaries.toNextBoundary()) {
        const qsizetype characterBytes = text.mid(start, end - start).toUtf8().size();
        if (end > maxUnits || bytes + characterBytes > maxBytes)
            break;
        bytes += characterBytes;
        kept = end;
        start = end;
    }
    return text.left(kept);
}

}

NotationSource notationSource(const Json& meta)
{
    NotationSource source;
    const std::size_t tracks = songsterrNative::array(meta, "tracks").size();
    source.image = songsterrNative::text(meta, "image");
    if (tracks < 1 || tracks > std::size_t(maxSongTracks) || source.image.isEmpty())
        refuseMetadata();
    // Comes before the general form check, which would refuse these too, so that they get their
    // own message.
    if (source.image.contains(QLatin1Char('/')) || source.image.contains(QLatin1String("..")))
        throw std::runtime_error("Invalid Songsterr CDN path.");
    if (!usableImage(source.image))
        refuseMetadata();
    source.trackCount = static_cast<int>(tracks);
    // A revision that is absent or not a number leaves the id at 0; a number that serviceId turns
    // negative is refused.
    if (const Json* revision = songsterrNative::member(meta, "revisionId"); revision != nullptr && revision->is_number()) {
        source.revisionId = serviceId(*revision);
        if (source.revisionId < 0)
            refuseMetadata();
    }
    return source;
}

QUrl metadataUrl(const QUrl& service, int songId)
{
    return serviceUrl(service, QStringLiteral("/api/meta/%1").arg(songId));
}

QUrl notationUrl(const QUrl& content, int songId, const NotationSource& source, int index)
{
    // The image is inserted before the index, so it must not hold a "%" placeholder of its own;
    // the characters usableImage accepts rule that out.
    return serviceUrl(content, QStringLiteral("/%1/%2/%3/%4.json").arg(songId).arg(source.revisionId).arg(source.image).arg(index));
}

QString downloadFileStem(const QString& artist, const QString& title)
{
    // Composed before the cut, so that the limits count the characters as they will be stored.
    QString name = (artist + QStringLiteral(" - ") + title).normalized(QString::NormalizationForm_C);
    for (QChar& character : name) {
        if (character.unicode() < 32 || QStringLiteral("<>:\"/\\|?*").contains(character))
            character = QLatin1Char('_');
    }
    // Leaves 255 - 7 - 11 = 237 bytes for the stem.
    return cutBetweenCharacters(name.trimmed(), maxStemUnits,
                                maxNameBytes - temporarySuffixBytes - largestSuffixBytes);
}

QString freeDownloadPath(const QString& folder, const QString& stem)
{
    const QDir directory(folder);
    for (int copy = 1; copy <= largestCopyNumber; ++copy) {
        const QString name = copy == 1 ? stem + QStringLiteral(".gp5") : QStringLiteral("%1 (%2).gp5").arg(stem).arg(copy);
        const QString path = directory.filePath(name);
        // exists() follows links and is false for one whose target is gone, so the link test is
        // needed to count that name as taken.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return path;
    }
    throw std::runtime_error("The downloads directory has no free name for this song.");
}

QString downloadsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Downloads");
}

QString saveDownloadedSong(const Json& document, const QString& folder, const QString& artist, const QString& title)
{
    // The score's own limits (capo, tempo, tuning, ...) refuse what no file of ours may hold, before anything
    // is written.
    const Score check{Json(document)};
    if (!QDir().mkpath(folder))
        throw std::runtime_error("Unable to create downloads directory.");
    // The name is chosen only after the folder exists, right before the write, and the path is
    // returned only if saveFile does not throw.
    const QString path = freeDownloadPath(folder, downloadFileStem(artist, title));
    tesk::gp::saveFile(document, path, QString(), nullptr);
    return path;
}

}
