// The window's side of the recent scores and the last folder: the settings file holds both, the menus are
// rebuilt from it whenever they open.
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include "window/main_window.h"
#include "window/files/recent_files.h"

QStringList MainWindow::recentScores() const
{
    return tesk::recentFiles::recentScores(settingsPath, preferences.lastFile);
}

void MainWindow::rememberRecentScore()
{
    if (currentPath.isEmpty())
        return;
    tesk::recentFiles::storeRecentScores(settingsPath, tesk::recentFiles::withRecentScore(recentScores(), currentPath));
    preferences.lastFile = currentPath;
    preferences.save(settingsPath);
}

void MainWindow::setLastFolder(const QString& path)
{
    tesk::recentFiles::setLastFolder(settingsPath, path);
}

QString MainWindow::lastFolder() const
{
    return tesk::recentFiles::lastFolder(settingsPath);
}

void MainWindow::rebuildRecentMenu(QMenu* menu)
{
    if (menu == nullptr)
        return;
    tesk::recentFiles::fillMenu(*menu, recentScores(), !loading && !saving, [this](const QString& path) {
        runGuarded(QStringLiteral("Open recent score"), [&] { openRecentScore(path); });
    });
}

void MainWindow::openRecentScore(const QString& path)
{
    if (loading || saving)
        return;
    if (QFileInfo(path).isFile()) {
        load(path, true);
        return;
    }
    // The entry stays listed: the file may come back, and it falls off the list in time.
    showWarning(QStringLiteral("Open recent score"), tesk::recentFiles::unavailableText(path));
}
