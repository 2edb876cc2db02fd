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
    // A score is held and no load runs.
    virtual bool scoreReady() const = 0;
    virtual void setUpdateCheck(std::function<void(bool interactive)> check) = 0;
};

using PreviousCrash = tesk::crashDiagnostics::PreviousCrash;

inline constexpr int captureGiveUpMs = 30000;
inline constexpr int exitStartupError = 1;
inline constexpr int exitCaptureGaveUp = 2;

// The pieces of start-up that tests replace. Empty members take the program's own behaviour.
struct Services {
    std::function<std::unique_ptr<Window>(const QString& settingsPath)> makeWindow;
    std::function<QString()> settingsPath;                    // default tesk::settingsFilePath
    std::function<void(const QString& message)> showError;     // default a critical box "Startup error"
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
// before it is destroyed.
int run(const CommandLine& options, const PreviousCrash& previous,
        std::function<void(const QString&)>& fileOpenHandler, QList<QString>& pendingFiles, Services services);

// Waits until the window holds a ready score, selects the track, then saves a picture of the window and quits;
// gives up with exit code 2 after giveUpMs.
void startCapture(Window& window, const QString& path, const QString& track, int giveUpMs);

}
