#pragma once
// The application object: the program's name and version, and the file-open events of the operating system,
// which go to the window's handler once it exists and wait in a queue before.
#include <QApplication>
#include <QList>
#include <QString>

#include <functional>

class QEvent;
class QUrl;

namespace tesk::appInfo {
inline constexpr const char* name = "Tesk Rivare";
inline constexpr const char* version = "1.4.25";
inline constexpr const char* tagline = "Guitar scores in tablature and notation.";
}

namespace tesk {

// The rich text of the About box: name, version and tagline, then a link to the maker's website showing its
// host. The address comes from the settings file, so only an http or https address with a host becomes a link.
QString aboutText(const QUrl& website);

// Where a file-open path goes: to the handler when it is set, else to the end of the queue.
void routeFileOpen(const QString& path, const std::function<void(const QString&)>& handler,
                   QList<QString>& pending);

// The local path a file-open event names: its file, else its URL as a local file; empty for a plain event.
QString fileOpenPath(const QEvent& event);

// Routes the path of a file-open event as routeFileOpen does; a handler that fails has its message told to
// failed (standard error when unset) instead of leaving the event. False for any other event, or one
// without a path.
bool handleFileOpenEvent(const QEvent& event, const std::function<void(const QString&)>& handler,
                         QList<QString>& pending, const std::function<void(const QString& message)>& failed);

}

class TeskApplication : public QApplication {
public:
    TeskApplication(int& argc, char** argv);
    ~TeskApplication() override;

    std::function<void(const QString& path)> fileOpenHandler;
    // Shows the message of a file-open handler that failed; without it the message goes to standard error.
    std::function<void(const QString& message)> fileOpenFailed;
    QList<QString> pendingFiles;

protected:
    bool event(QEvent* event) override;
};
