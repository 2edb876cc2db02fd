#include "formats/gp/gp5_save.h"

#include "formats/gp/gp5_encoder.h"
#include "formats/gp/mismatch_report.h"
#include "formats/gp/presave_checks.h"
#include "formats/gp/read_back.h"
#include "formats/gp/read_score.h"
#include "formats/gp/save_destination.h"
#include "formats/gp/save_normalized_song.h"
#include "formats/gp/save_notices.h"
#include "formats/gp/save_refusal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace tesk::gp {

namespace {

std::string sha256Of(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

// The digest the document remembers of the file it was read from or last saved to; none when the
// document has no such member (a new score) or holds null there.
std::optional<Json> rememberedDigest(const Json& document)
{
    const auto digest = document.find("sourceSha256");
    if (digest == document.end() || digest->is_null())
        return std::nullopt;
    return *digest;
}

bool isModernContainer(const QByteArray& bytes)
{
    return bytes.startsWith("PK") || bytes.startsWith("BCFS") || bytes.startsWith("BCFZ");
}

// Only a version 5 file goes out under a ".gp5" name: readers that trust the name read no other.
bool isVersionFive(const Json& decoded)
{
    const Json version = decoded.at("song").value("versionTuple", Json());
    return version.is_array() && !version.empty() && version.front() == 5;
}

// The bytes of the file at path as it is on disk now; nothing when no file has that name any more. A score that
// was deleted or moved away holds nobody's version that a save could lose, so the save writes it anew.
std::optional<QByteArray> fileOnDisk(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR))
        return std::nullopt;
    return readScoreBytes(path);
}

// A file in the way that cannot be read may hold anybody's version: it is not written over unseen.
[[noreturn]] void refuseUnreadableSource(const QString& path, const QString& reason)
{
    throw DestinationRefusal(DestinationRefusal::Reason::Unreadable,
                             QStringLiteral("Could not prepare GP5 save: the file \"%1\" on disk could not be read to "
                                            "compare it with the opened score (%2).")
                                 .arg(QDir::toNativeSeparators(path), reason)
                                 .toStdString());
}

// The source file's bytes, with what they decode to (without their bars), when they may be written
// again as they are: they are still what the document was read from, are a version 5 file and decode to
// the same normalised song. Nothing when the file is gone. Fails as the reading fails; the caller decides
// whether a failure refuses the save.
struct SourceFile {
    QByteArray bytes;
    Json decoded;
};

std::optional<SourceFile> reusableSource(const Json& document, const QString& source)
{
    std::optional<QByteArray> bytes;
    try {
        bytes = fileOnDisk(source);
    } catch (const ScoreUnreadable& error) {
        refuseUnreadableSource(source, error.reason);
    } catch (const ScoreTooLarge&) {
        refuseUnreadableSource(source, QStringLiteral("it is larger than a score may be"));
    }
    if (!bytes)
        return std::nullopt;
    SourceFile file{std::move(*bytes), Json()};
    if (const auto digest = rememberedDigest(document); digest && Json(sha256Of(file.bytes)) != *digest)
        throw DestinationRefusal(DestinationRefusal::Reason::ChangedOnDisk,
                                 "The opened score changed on disk. Reopen it before saving.");
    if (isModernContainer(file.bytes))
        return std::nullopt;
    ReadBack readSource = readBack(file.bytes, document.at("song"));
    if (!readSource.same || !isVersionFive(readSource.document))
        return std::nullopt;
    file.decoded = std::move(readSource.document);
    return file;
}

// Refuses the save with the first difference between the document and what its bytes read back as.
[[noreturn]] void refuseMismatch(const Json& document, Json decodedSong, SaveFailure* location)
{
    const Json editorSong = normalizedSong(document);
    normalizeSong(decodedSong);
    const Json patch = Json::diff(editorSong, decodedSong);
    const Json operation = patch.empty() ? Json::object() : patch.front();
    SaveFailure report = mismatchReport(editorSong, decodedSong, operation);
    const std::string message = report.at("message").get<std::string>();
    if (location)
        *location = std::move(report);
    throw std::runtime_error(message);
}

}

SaveReport saveFile(const Json& document, const QString& destination, const QString& source, SaveFailure* location,
                    bool backUp, const SaveHooks& hooks)
{
    if (location)
        *location = Json::object();
    checkPitchRange(document, location);
    if (!destination.endsWith(QStringLiteral(".gp5"), Qt::CaseInsensitive))
        throw std::runtime_error("Scores can only be saved as .gp5 files");
    checkNormalizable(document.at("song"));

    // Overwriting the opened file is refused once that file changed on disk, became unreadable or stopped
    // decoding: the user would lose someone else's version. Saving elsewhere loses nothing, so there
    // such a source only stops its bytes from being reused. A file that is gone is simply written anew.
    const bool overwritesSource = !source.isEmpty() && sameFile(destination, source);
    QByteArray bytes;
    std::string method = "native-gp5-writer";
    // What the bytes to write decode to, without their bars: they are compared bar by bar as they are
    // read, so the save never holds a second copy of the score. Reused source bytes were read back
    // and compared just now, and reading the same bytes again would give the same song, so they count
    // as verified.
    Json decoded;
    if (!source.isEmpty()) {
        std::optional<SourceFile> reusable;
        try {
            reusable = reusableSource(document, source);
        } catch (const std::exception&) {
            if (overwritesSource)
                throw;
        }
        if (reusable) {
            bytes = std::move(reusable->bytes);
            decoded = std::move(reusable->decoded);
            method = "original-bytes";
        }
    }
    if (method != "original-bytes") {
        checkTrackStrings(document, location);
        checkTrackChannels(document, location);
        checkDirectionSigns(document, location);
        // The pitch check ran first of all.
        checkBeats(document, location, true);
        try {
            bytes = encodeChecked(document);
        } catch (const LocatedRefusal& refusal) {
            if (location)
                *location = refusal.place;
            throw;
        }
        ReadBack written = readBack(bytes, document.at("song"));
        // Only a refused save needs the whole song read back, to name the first difference.
        if (!written.same)
            refuseMismatch(document, std::move(decode(bytes).at("song")), location);
        decoded = std::move(written.document);
    }
    const Json version = decoded.at("song").value("versionTuple", Json());
    const Json sha256 = decoded.at("sourceSha256");
    decoded = Json();

    const std::optional<Json> digest = rememberedDigest(document);
    writeAtomically(
        destination, bytes,
        [&] {
            if (overwritesSource && digest) {
                // The file may have been replaced while this save ran; a read failure means the same. One that is
                // gone holds nothing to lose.
                bool unchanged = false;
                try {
                    const std::optional<QByteArray> now = fileOnDisk(source);
                    unchanged = !now || Json(sha256Of(*now)) == *digest;
                } catch (const std::exception&) {
                }
                if (!unchanged)
                    throw DestinationRefusal(DestinationRefusal::Reason::ChangedOnDisk,
                                             "The destination changed on disk. Reopen it or use Save As.");
            }
        },
        backUp, hooks);

    SaveReport report{{"bytes", bytes.size()}, {"method", method}, {"sha256", sha256}, {"verified", true},
                      {"version", version}};
    if (std::vector<std::string> notices = saveNotices(document); !notices.empty())
        report["notices"] = std::move(notices);
    return report;
}

}
