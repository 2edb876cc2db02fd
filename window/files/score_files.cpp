/*
 * Reads and writes scores for background tasks and turns the outcome into what the window needs:
 * texts, choices and a cursor position. Loading and saving wrap failures in ScoreTaskError, whose
 * JSON details hold either a flag (soundFile, tooLarge, saveElsewhere) or a place in the score.
 * openRefusal, saveFailureOffer and saveFailureLocation read the same keys back, so a key changed
 * on one side must change on the other. After a successful save, rememberSavedScore brings the
 * settings up to date.
 */
#include "window/files/score_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <array>
#include <exception>
#include <new>
#include <stdexcept>
#include <utility>

#include "formats/gp/gp5_save.h"
#include "formats/gp/read_score.h"
#include "formats/gp/save_destination.h"
#include "formats/gp/unsupported_content.h"
#include "app/preferences.h"
#include "model/background_release.h"
#include "model/score.h"
#include "window/files/recent_files.h"
#include "window/files/score_file_dialog.h"

// A null message becomes an empty text, because a std::string must not be built from a null
// pointer.
ScoreTaskError::ScoreTaskError(const char* message, tesk::Json&& details)
    : message(message != nullptr ? message : ""), details(std::move(details))
{
}

ScoreTaskError::ScoreTaskError(const ScoreTaskError& other) = default;

ScoreTaskError::~ScoreTaskError() = default;

const char* ScoreTaskError::what() const noexcept
{
    return message.c_str();
}

// Throws a copy with its full type, so a handler for ScoreTaskError still matches after a future
// has rethrown the failure. Without raise and clone the error would arrive as a plain QException,
// its message and details lost.
void ScoreTaskError::raise() const
{
    throw *this;
}

ScoreTaskError* ScoreTaskError::clone() const
{
    return new ScoreTaskError(*this);
}

namespace tesk::scoreFiles {

bool acceptedForOpening(const QString& path)
{
    static constexpr std::array<const char*, 7> suffixes{"gp", "gpx", "gp7", "gp8", "gp3", "gp4", "gp5"};
    // suffix() takes only what follows the last dot: "Song.GP5" is accepted, "song.gp5.bak" is
    // not.
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const char* accepted : suffixes)
        if (suffix == QLatin1String(accepted))
            return true;
    return false;
}

QString loadFailureText(const std::exception& error)
{
    // "std::bad_alloc" tells a guitarist nothing; by the time it is shown, what the load took has been freed.
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr)
        return QString::fromUtf8(tooLargeToOpen);
    return QString::fromUtf8(error.what());
}

// Takes raw exceptions as well as those wrapped by loadScore: types are tested first, then the
// flags in the details. Details that are not an object are turned away before value(), which
// throws on other JSON types.
OpenRefusal openRefusal(const std::exception& error)
{
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr || dynamic_cast<const gp::ScoreTooLarge*>(&error) != nullptr)
        return OpenRefusal::TooLarge;
    const auto* task = dynamic_cast<const ScoreTaskError*>(&error);
    if (task == nullptr || !task->details.is_object())
        return OpenRefusal::Unreadable;
    if (task->details.value("soundFile", false))
        return OpenRefusal::SoundFile;
    if (task->details.value("tooLarge", false))
        return OpenRefusal::TooLarge;
    return OpenRefusal::Unreadable;
}

std::shared_ptr<Score> loadScore(const QString& path)
{
    // The order of the handlers matters. ScoreTaskError and std::bad_alloc both derive from
    // std::exception, so below that handler they would lose their details or their tooLarge flag.
    // A ScoreTaskError already has its details and passes through unchanged.
    try {
        // A replaced or closed score is freed off the window's thread: a large one takes a while.
        return sharedReleasedOffWindowThread(std::make_unique<Score>(gp::readScore(path)));
    } catch (const ScoreTaskError&) {
        throw;
    } catch (const gp::UnsupportedContent& error) {
        throw ScoreTaskError(error.what(), Json{{"soundFile", true}});
    } catch (const gp::ScoreTooLarge& error) {
        throw ScoreTaskError(error.what(), Json{{"tooLarge", true}});
    } catch (const std::bad_alloc&) {
        throw ScoreTaskError(tooLargeToOpen, Json{{"tooLarge", true}});
    } catch (const std::exception& error) {
        throw ScoreTaskError(error.what(), Json::object());
    } catch (...) {
        // A thrown object outside std::exception has no text to pass on, hence the fixed sentence.
        throw ScoreTaskError("The score could not be read.", Json::object());
    }
}

bool isGp5Path(const QString& path)
{
    return path.endsWith(QLatin1String(".gp5"), Qt::CaseInsensitive);
}

QString suggestedSaveName(const QString& currentPath, const QString& title)
{
    // Only the last suffix is dropped: "My.Song.gpx" suggests "My.Song.gp5". With neither a path
    // nor a title the name is just ".gp5".
    const QString base = currentPath.isEmpty() ? title : QFileInfo(currentPath).completeBaseName();
    return base + QStringLiteral(".gp5");
}

namespace {

// Reads one whole number from the details. A missing key and a value of another type both give -1,
// so callers test for >= 0 and treat a stored negative number as absent too.
int detail(const Json& details, const char* key)
{
    if (!details.is_object())
        return -1;
    const auto found = details.find(key);
    return found != details.end() && found->is_number_integer() ? found->get<int>() : -1;
}

// What the user can still do when the file in the way refused the save: reopening would throw this window's edits
// away, another name keeps them.
std::string saveElsewhereAdvice(gp::DestinationRefusal::Reason reason)
{
    if (reason == gp::DestinationRefusal::Reason::ChangedOnDisk)
        return "Reopening the score would drop the edits made in this window; Save As to another name keeps them.";
    return "Save As to another name keeps the edits made in this window.";
}

// The strings of object[key], each on its own; empty when there is no such member. Throws the JSON library's error
// when one is not a string.
QStringList noticesOf(const Json& object, const char* key)
{
    QStringList notices;
    if (!object.is_object())
        return notices;
    const auto found = object.find(key);
    if (found == object.end())
        return notices;
    for (const Json& notice : *found)
        notices << QString::fromStdString(notice.get<std::string>());
    return notices;
}

}

Json saveScore(const Json& document, const QString& target, const QString& source, bool backup)
{
    // Passed to the writer by address, so a place it notes there outlives the exception. A null
    // left in it is turned back into an empty object before it becomes the error's details. A
    // destination refusal ignores it and sends the saveElsewhere flag instead.
    gp::SaveFailure failure = Json::object();
    try {
        return gp::saveFile(document, target, source, &failure, backup);
    } catch (const gp::DestinationRefusal& refusal) {
        const std::string message = refusal.what() + std::string("\n\n") + saveElsewhereAdvice(refusal.reason);
        throw ScoreTaskError(message.c_str(), Json{{"saveElsewhere", true}});
    } catch (const std::exception& error) {
        if (failure.is_null())
            failure = Json::object();
        throw ScoreTaskError(error.what(), std::move(failure));
    }
}

SaveFailureOffer saveFailureOffer(const Json& details, bool locationReachable)
{
    // A reachable place wins even when the details also hold saveElsewhere.
    if (locationReachable)
        return SaveFailureOffer::GoToLocation;
    if (details.is_object() && details.value("saveElsewhere", false))
        return SaveFailureOffer::SaveAs;
    return SaveFailureOffer::None;
}

void rememberSavedScore(const QString& settingsPath, const QString& path, const QString& lastFile)
{
    rememberFolder(settingsPath, path);
    // The list is read, changed and written back. With no stored list, a lastFile of "/b.gp5" and
    // a saved "/a.gp5" give "/a.gp5", "/b.gp5".
    recentFiles::storeRecentScores(settingsPath,
                                   recentFiles::withRecentScore(recentFiles::recentScores(settingsPath, lastFile), path));
    Preferences::saveLastFile(settingsPath, path);
}

// Works from the track down to the string, letting each usable value in the details replace the
// cursor's. What the details leave out comes from the cursor, except the beat, which falls back to
// 0 once a bar is named.
std::optional<SaveLocation> saveFailureLocation(const Score* score, const Json& details, const SaveLocation& cursor)
{
    if (score == nullptr)
        return std::nullopt;
    const int namedTrack = detail(details, "track");
    const int bar = detail(details, "bar");
    const int voice = detail(details, "voice");
    const int beat = detail(details, "beat");
    const int string = detail(details, "string");
    SaveLocation location = cursor;
    location.track = namedTrack >= 0 ? namedTrack : cursor.track;
    // Checked after the fallback, because the cursor's own track may also lie outside this score.
    if (location.track < 0 || location.track >= static_cast<int>(score->tracks.size()))
        return std::nullopt;
    const Track& track = score->tracks[static_cast<std::size_t>(location.track)];
    const int bars = static_cast<int>(track.measures.size());
    if (bars == 0)
        return std::nullopt;
    // A named bar must exist in the track; without one, the track itself must have been named.
    // {"bar": 4} passes on a track with 5 measures and fails on one with 4, {"track": 2} passes if
    // that track has measures, and {} fails because it points nowhere.
    if (!(bar >= 0 ? bar < bars : namedTrack >= 0))
        return std::nullopt;
    location.bar = bar >= 0 ? bar : std::clamp(cursor.bar, 0, bars - 1);
    if (voice == 0 || voice == 1)
        location.voice = voice;
    // With only a track named, the cursor's beat and string go back unchanged.
    if (bar < 0)
        return location;
    const Json* beats = nullptr;
    try {
        // at() throws on a missing key, a bad index or a wrong type, so a gap anywhere along this
        // path ends as "no beats" and the location falls back to beat 0.
        beats = &score->document.at("song").at("tracks").at(location.track).at("measures").at(bar).at("voices")
                     .at(location.voice).at("beats");
    } catch (const std::exception&) {
        beats = nullptr;
    }
    const int beatCount = beats != nullptr && beats->is_array() ? static_cast<int>(beats->size()) : 0;
    location.beat = beat >= 0 && beat < beatCount ? beat : 0;
    // A named string is used only if the track has it. Otherwise the first note of the chosen beat
    // supplies one, clamped to the track: string 9 on a six-string track gives 6. Without such a
    // note the cursor's string stays.
    if (string >= 1 && string <= track.stringCount) {
        location.string = string;
    } else if (location.beat < beatCount) {
        const Json& chosen = (*beats)[static_cast<std::size_t>(location.beat)];
        const auto notes = chosen.is_object() ? chosen.find("notes") : chosen.end();
        if (notes != chosen.end() && notes->is_array() && !notes->empty() && notes->front().is_object()) {
            const auto first = notes->front().find("string");
            if (first != notes->front().end() && first->is_number_integer() && track.stringCount >= 1)
                location.string = std::clamp(first->get<int>(), 1, track.stringCount);
        }
    }
    return location;
}

QString openFailureText(const QString& path, const QString& readerMessage, OpenRefusal refusal)
{
    const QFileInfo file(path);
    // A path ending in a slash has no file name, so the whole path is shown instead.
    const QString name = file.fileName().isEmpty() ? path : file.fileName();
    QString lead = QStringLiteral("\"%1\" could not be opened.").arg(name);
    // A file refused for its size was never read far enough to tell whether it is damaged.
    if (file.exists() && refusal == OpenRefusal::SoundFile)
        lead += QStringLiteral(" The file itself is fine, but it holds what this program cannot show yet.");
    else if (file.exists() && refusal == OpenRefusal::Unreadable)
        lead += QStringLiteral(" The file may be damaged or not a score.");
    return readerMessage.isEmpty() ? lead : lead + QStringLiteral("\n\n") + readerMessage;
}

std::optional<QString> importNoticeText(const Json& document)
{
    // A document with an empty notice list gives an empty text, not nullopt; only a missing key,
    // or a document that is not an object, gives nullopt.
    if (!document.is_object() || !document.contains("importNotices"))
        return std::nullopt;
    return importNotices(document).join(QLatin1Char(' '));
}

QStringList importNotices(const Json& document)
{
    return noticesOf(document, "importNotices");
}

QStringList saveNotices(const Json& report)
{
    return noticesOf(report, "notices");
}

QString savedText(const QString& path, const QStringList& notices)
{
    const QString saved = QStringLiteral("GP5 saved: ") + QDir::toNativeSeparators(path);
    // The notices "A." and "B." end the text as ". A. B.".
    return notices.isEmpty() ? saved : saved + QStringLiteral(". ") + notices.join(QLatin1Char(' '));
}

}
