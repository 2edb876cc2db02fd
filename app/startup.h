#pragma once
// The start-up sequence after the command line is read: the window, the deferred start-up actions, the score to
// open, capture mode and the event loop, with the exit code of the run.
#include <QList>
#include <QString>

#include <functional>
#include <memory>

#include "app/command_line.h"
#include "app/crash_diagnostics.h"

class QWidget;

namespace tesk::startup {

// What start-up needs of the main window.
class Window {
public:
    virtual ~Window() = default;
    virtual QWidget* widget() = 0;
    virtual void load(const QString& path, bool rememberFolder) = 0;
    virtual void applyTheme(bool dark) = 0;
    virtual void selectTrack(int track) = 0;
    // The tracks of the score held.
    virtual int trackCount() const = 0;
    // A message box, or wherever reportMessagesTo sends messages.
    virtual void warn(const QString& title, const QString& text) = 0;
    // A score is held and no load runs.
    virtual bool scoreReady() const = 0;
    virtual void setUpdateCheck(std::function<void(bool interactive)> check) = 0;
    // From now on every message the window would show in a box goes to report instead, and no question waits
    // for an answer.
    virtual void reportMessagesTo(std::function<void(const QString& title, const QString& text)> report) = 0;
};

using PreviousCrash = tesk::crashDiagnostics::PreviousCrash;

inline constexpr int captureGiveUpMs = 30000;
inline constexpr int exitStartupError = 1;
inline constexpr int exitCaptureGaveUp = 2;
// A capture whose score could not be shown, or whose picture could not be written.
inline constexpr int exitCaptureFailed = 1;

// The pieces of start-up that tests replace. Empty members take the program's own behaviour.
struct Services {
    std::function<std::unique_ptr<Window>(const QString& settingsPath)> makeWindow;
    std::function<QString()> settingsPath;                    // default tesk::settingsFilePath
    std::function<void(const QString& message)> showError;     // default a critical box "Startup error"
    std::function<void(const QString& line)> writeError;       // default standard error, one line each
    std::function<bool(const QString& settingsPath)> updatesEnabled;  // default "Startup/CheckUpdates"
    std::function<void(bool interactive, QWidget* parent)> checkForUpdates;  // default does nothing
    std::function<void(const PreviousCrash&, QWidget* parent)> showPreviousCrash;  // default does nothing
    std::function<void(QWidget* window)> openPreferences;      // default triggers the "Settings_Open" action
    std::function<int()> runEventLoop;                         // default QApplication::exec
    int captureGiveUp = captureGiveUpMs;
};

// "Startup/CheckUpdates" of the settings file, default true.
bool updateChecksEnabled(const QString& settingsPath);

// Runs start-up from building the window to the end of the event loop; returns the exit code. Standard
// exceptions end in the error box and code 1. The file-open handler is set while the window exists and cleared
// before it is destroyed. A capture run works on settings of its own, so the user's settings, recent scores and
// view are neither read nor changed, and its messages go to standard error instead of boxes.
int run(const CommandLine& options, const PreviousCrash& previous,
        std::function<void(const QString&)>& fileOpenHandler, QList<QString>& pendingFiles, Services services);

struct Capture {
    QString path;
    QString track;
    int giveUpMs = captureGiveUpMs;
    std::function<bool()> failed;                    // a message said the score could not be shown
    std::function<void(const QString& line)> writeError;
};

// Waits until the window holds a ready score, selects the track, then saves a picture of the window and quits.
// Ends with code 1 as soon as the score has failed, when it has no such track or when the picture cannot be
// written (saying why), and with code 2 when nothing is ready after giveUpMs.
void startCapture(Window& window, Capture capture);

// Selects the track once the window holds a ready score (after the start-up load has finished); a track the score
// does not have is not chosen silently instead: the window says so under the title "Command line".
void selectTrackWhenReady(Window& window, int track);

}
