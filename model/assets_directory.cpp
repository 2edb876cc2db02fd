// Finds the assets folder beside the executable, or inside an application bundle's resources.
#include "model/assets_directory.h"

#include <QCoreApplication>
#include <QDir>

namespace tesk {

QString assetsDirectoryFor(const QString& dir, bool bundleAware)
{
    if (bundleAware && QDir(dir).dirName() == QLatin1String("MacOS")) {
        // cleanPath resolves the ".." in the text, turning /x/Foo.app/Contents/MacOS into
        // /x/Foo.app/Contents; otherwise dirName would give ".." and the check below would never
        // match.
        const QDir parent(QDir::cleanPath(dir + QLatin1String("/..")));
        if (parent.dirName() == QLatin1String("Contents"))
            return parent.filePath(QStringLiteral("Resources/assets/"));
    }
    return QDir(dir).filePath(QStringLiteral("assets/"));
}

void assetsDirectory(QString& directory)
{
    directory = applicationAssetsDirectory();
}

QString applicationAssetsDirectory()
{
    // applicationDirPath needs the QCoreApplication object, so this must run after it is
    // constructed.
    return assetsDirectoryFor(QCoreApplication::applicationDirPath(), true);
}

}
