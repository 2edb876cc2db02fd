/*
 * Builds paths from the application's names as Qt holds them at the call, so those must be set
 * beforehand.
 */
#include "model/settings_path.h"

#include <QDir>
#include <QStandardPaths>

namespace tesk {

QString configDirectory()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(folder);
    return folder;
}

QString settingsFilePath()
{
    return QDir(configDirectory()).filePath(QStringLiteral("TeskRivare.ini"));
}

}
