#include "export/output_file.h"

#include <QDir>
#include <QSaveFile>

#include <stdexcept>

#include "formats/gp/save_destination.h"

namespace tesk::outputFile {

QString failure(const QString& what, const QString& path, const QString& reason)
{
    QString sentence = what + QStringLiteral(" to \"") + QDir::toNativeSeparators(path) + QStringLiteral("\": ")
                       + (reason.isEmpty() ? QStringLiteral("the file system refused it") : reason);
    if (!sentence.endsWith(QLatin1Char('.')))
        sentence += QLatin1Char('.');
    return sentence;
}

void fail(const QString& what, const QString& path, const QString& reason)
{
    throw std::runtime_error(failure(what, path, reason).toStdString());
}

void replace(const QString& path, const QByteArray& bytes, const QString& what, const QString& shownPath)
{
    const QString& named = shownPath.isEmpty() ? path : shownPath;
    QSaveFile file(path);
    // Writing straight into the target when its folder refuses a temporary file would cut the older file.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        fail(what, named, file.errorString());
    // From here every way out without commit() removes the temporary file (in QSaveFile's destructor). The flush
    // is checked on its own: commit() takes a failure of the last buffered write for a success.
    if (!gp::writeWhole(file, bytes) || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        fail(what, named, reason);
    }
    if (!file.commit())
        fail(what, named, file.errorString());
}

}
