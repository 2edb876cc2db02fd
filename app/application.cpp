/*
 * Takes file-open events from the operating system to the window's handler and builds the About
 * text. TeskApplication::event offers its event to handleFileOpenEvent, which reads the path and
 * passes it to routeFileOpen; with no handler set, the path goes into pendingFiles. Setting the
 * handler later does not deliver those waiting paths by itself, so the code that sets it has to
 * empty the queue as well.
 */
#include "app/application.h"

#include "model/failure_log.h"

#include <QFileOpenEvent>
#include <QUrl>

namespace tesk {

QString aboutText(const QUrl& website)
{
    QString text = QStringLiteral("<b>%1</b> v%2<br>%3<br><br>")
                       .arg(QLatin1String(appInfo::name), QLatin1String(appInfo::version),
                            QLatin1String(appInfo::tagline));
    const QString scheme = website.scheme();
    // The link shows just the host but leads to the full address. Both are escaped because the
    // result is rich text: an "&" in the address has to become "&amp;".
    if (website.isValid() && !website.host().isEmpty()
        && (scheme == QLatin1String("https") || scheme == QLatin1String("http")))
        text += QStringLiteral("<a href=\"%1\">%2</a>")
                    .arg(website.toString(QUrl::FullyEncoded).toHtmlEscaped(), website.host().toHtmlEscaped());
    return text;
}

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
    // The cast relies on the type test above: Qt delivers FileOpen events as QFileOpenEvent.
    const auto& open = static_cast<const QFileOpenEvent&>(event);
    QString path = open.file();
    // toLocalFile gives an empty text for a URL that is not a local file, so such an event counts
    // as one without a path.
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
    // True after a failure too: the event had a path and its failure was reported, so event()
    // accepts it and QApplication does not see it.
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
