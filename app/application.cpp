#include "app/application.h"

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

}

TeskApplication::TeskApplication(int& argc, char** argv) : QApplication(argc, argv) {}

TeskApplication::~TeskApplication()
{
    pendingFiles.clear();
    fileOpenHandler = nullptr;
}

bool TeskApplication::event(QEvent* event)
{
    if (event->type() == QEvent::FileOpen) {
        const QString path = tesk::fileOpenPath(*event);
        if (path.isEmpty())
            return QApplication::event(event);
        // A window handler that throws must not end the program through the event loop.
        try {
            tesk::routeFileOpen(path, fileOpenHandler, pendingFiles);
        } catch (const std::exception&) {
        }
        event->accept();
        return true;
    }
    return QApplication::event(event);
}
