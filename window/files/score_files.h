#pragma once
// What opening and saving a score decide without a window: which files may be opened, the task that reads and
// builds a score on a pool thread, the error that carries a task's failure back to the GUI thread, and the
// status texts made from a document's import notices and from a save's report.
#include <QException>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "model/json.h"

namespace tesk {
class Score;
}

// A background task's failure: the sentence the user reads and machine-readable details (an empty object when
// there are none). It is a QException so that a future stores it on the pool thread and rethrows it on the GUI
// thread.
class ScoreTaskError : public QException {
public:
    ScoreTaskError(const char* message, tesk::Json&& details);
    ScoreTaskError(const ScoreTaskError& other);
    ~ScoreTaskError() override;

    const char* what() const noexcept override;
    void raise() const override;
    ScoreTaskError* clone() const override;

    std::string message;
    tesk::Json details;
};

namespace tesk::scoreFiles {

// True when the lower-cased suffix of the path is exactly one of gp, gpx, gp7, gp8, gp3, gp4, gp5.
bool acceptedForOpening(const QString& path);

// What a load that ran out of memory says.
inline constexpr const char* tooLargeToOpen = "This score is too large to open with the memory available.";

// Reads, decodes and validates the file into a new score. Every failure, running out of memory included, is
// thrown as a ScoreTaskError with the reader's or the validator's sentence.
std::shared_ptr<Score> loadScore(const QString& path);

// The sentence shown for a failed load: the failure's own, or tooLargeToOpen when memory ran out.
QString loadFailureText(const std::exception& error);

// Why a load was refused, as far as the box says something of the file itself.
enum class OpenRefusal {
    Unreadable,  // damaged, not a score, or not there
    SoundFile,   // a sound file that holds what the score cannot (the reader says what)
    TooLarge,    // refused for its size alone, over the size limit or the memory available
};

OpenRefusal openRefusal(const std::exception& error);

// True when the path ends with ".gp5" in any letter case.
bool isGp5Path(const QString& path);

// The name offered by the save dialog: the open file's base name, else the score's title, with ".gp5".
QString suggestedSaveName(const QString& currentPath, const QString& title);

// The save task: writes the document with the verified writer, keeping the file it replaces as target + ".bak"
// when asked. Returns the writer's report; every failure is thrown as a ScoreTaskError carrying the place the
// writer reported (an empty object when it named none). A refusal for the file in the target's place (it is
// write-protected, unreadable or changed on disk) says that Save As to another name keeps the window's edits, and
// its details are {"saveElsewhere": true}.
Json saveScore(const Json& document, const QString& target, const QString& source, bool backup);

// What the "Save failed" box offers beside Close: the place in the score the writer refused, or Save As where the
// file in the way refused the save.
enum class SaveFailureOffer { None, GoToLocation, SaveAs };

SaveFailureOffer saveFailureOffer(const Json& details, bool locationReachable);

// What a successful save leaves in the settings file: the saved score's folder as the last folder, the score at
// the head of the recent scores (lastFile stands for the list when none is stored) and as the last file. Each
// settings write ends in a sync to disk, so the save task makes them rather than the window's thread.
void rememberSavedScore(const QString& settingsPath, const QString& path, const QString& lastFile);

// Where a failed save points the cursor: 0-based track, bar, voice, beat and 1-based string.
struct SaveLocation {
    int track = 0;
    int bar = 0;
    int voice = 0;
    int beat = 0;
    int string = 1;
};

// The cursor a failure's details lead to, starting from the page's cursor; nothing when the details name no
// reachable place in the score.
std::optional<SaveLocation> saveFailureLocation(const Score* score, const Json& details, const SaveLocation& cursor);

// The text of the "Score error" box for a file that could not be opened: the file's name, and for a file that
// exists that it may be damaged or not a score (or, for a sound file the reader refused for what it holds, that
// the file itself is fine; nothing of the kind for a file refused for its size), before the reader's own sentence.
QString openFailureText(const QString& path, const QString& readerMessage,
                        OpenRefusal refusal = OpenRefusal::Unreadable);

// The import notices of a document joined by single spaces, or nothing when the document has no such key.
// Throws the JSON library's error when a notice is not a string.
std::optional<QString> importNoticeText(const Json& document);

// The import notices of a document, each on its own; empty when it has none. Throws as importNoticeText does.
QStringList importNotices(const Json& document);

// The notices of a save's report (what the file written cannot keep of the score), each on its own; empty when it
// has none.
QStringList saveNotices(const Json& report);

// What the status bar says of a finished save: "GP5 saved: " and the file, followed by the save's notices.
QString savedText(const QString& path, const QStringList& notices);

}
