#include "app/application.h"

#include "model/failure_log.h"

#include <QFileOpenEvent>
#include <QUrl>

namespace tesk {

void routeFileOpen(const QString& path, const std::function<void(const QString&)>& handler,
                   QList<QString>& pending)
{
    if (handler)
        handler(path);
    else
        pending.append(path);
}

QString fileOpenPath(const QEvent& event)
{
    if (event.type() != QEvent::FileOpen)
        return {};
    const auto& open = static_cast<const QFileOpenEvent&>(event);
    QString path = open.file();
    if (path.isEmpty())
        path = open.url().toLocalFile();
    return path;
}

bool handleFileOpenEvent(const QEvent& event, const std::function<void(const QString&)>& handler,
                         QList<QString>& pending, const std::function<void(const QString& message)>& failed)
{
    const QString path = fileOpenPath(event);
    if (path.isEmpty())
        return false;
    // A window handler that throws must not end the program through the event loop.
    try {
        routeFileOpen(path, handler, pending);
    } catch (const std::exception& error) {
        reportFailure(failed, "Open score", QString::fromUtf8(error.what()));
    }
    return true;
}

}

TeskApplication::TeskApplication(int& argc, char** argv) : QApplication(argc, argv) {}

TeskApplication::~TeskApplication()
{
    pendingFiles.clear();
    fileOpenHandler = nullptr;
}

bool TeskApplication::event(QEvent* event)
{
    if (tesk::handleFileOpenEvent(*event, fileOpenHandler, pendingFiles, fileOpenFailed)) {
        event->accept();
        return true;
    }
    return QApplication::event(event);
}
