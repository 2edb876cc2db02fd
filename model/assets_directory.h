#pragma once
// Where the program's own files (music font, interface definition, tunings, icons, ...) live.
#include <QString>

namespace tesk {

// The assets folder for an application directory, ending in "/": Contents/Resources/assets/
// of a macOS bundle when bundleAware and dir is its Contents/MacOS, else dir's assets/ folder.
// Existence is not checked.
QString assetsDirectoryFor(const QString& dir, bool bundleAware);

// The running program's assets folder.
void assetsDirectory(QString& directory);
QString applicationAssetsDirectory();

}
