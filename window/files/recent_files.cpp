// The recent-scores list and last folder in the settings file, and the menu entries made from the list.
#include "window/files/recent_files.h"

#include <algorithm>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QTextDocument>

namespace tesk::recentFiles {

namespace {

const QString recentKey = QStringLiteral("Files/RecentScores");
const QString folderKey = QStringLiteral("Files/LastFolder");

// Tool tips take text that looks like markup as rich text; a path is shown as it is.
QString plainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

}

QStringList recentScores(const QString& settingsPath, const QString& lastFile)
{
    const QSettings settings(settingsPath, QSettings::IniFormat);
    // The last file stands in only while no list has been stored; a stored list wins even when it
    // is empty.
    QStringList list = settings.contains(recentKey) ? settings.value(recentKey).toStringList() : QStringList{lastFile};
    // Blank entries go before the list is cut, so they use up no places. An empty lastFile thus
    // yields an empty list.
    list.removeAll(QString());
    if (list.size() > maximumEntries)
        list.resize(maximumEntries);
    return list;
}

QString rememberedPath(const QString& path)
{
    // Makes the path absolute and removes "." and ".." parts, so "/a/../b/x.gp5" and "/b/x.gp5"
    // count as one entry. Links are not resolved.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QStringList withRecentScore(QStringList list, const QString& path)
{
    const QString key = rememberedPath(path);
    // Runs backwards so that removing an entry does not shift those still to be visited. The
    // comparison is case-sensitive.
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        if (QDir::cleanPath(list[i]) == key)
            list.removeAt(i);
    // The path is put first after its older copies are gone, so reopening a score moves it to the
    // top, and the cut below drops the oldest entries.
    list.prepend(key);
    if (list.size() > maximumEntries)
        list.resize(maximumEntries);
    return list;
}

void storeRecentScores(const QString& settingsPath, const QStringList& list)
{
    QSettings(settingsPath, QSettings::IniFormat).setValue(recentKey, list.mid(0, maximumEntries));
}

QString lastFolder(const QString& settingsPath)
{
    return QSettings(settingsPath, QSettings::IniFormat).value(folderKey, QDir::homePath()).toString();
}

void setLastFolder(const QString& settingsPath, const QString& path)
{
    // Expects a file path and stores the folder around it; given the folder "/a/b" it would store
    // "/a".
    QSettings(settingsPath, QSettings::IniFormat).setValue(folderKey, QFileInfo(path).absolutePath());
}

std::vector<MenuEntry> menuEntries(const QStringList& list)
{
    std::vector<MenuEntry> entries;
    entries.reserve(static_cast<std::size_t>(list.size()));
    for (const QString& path : list) {
        const QString name = QFileInfo(path).fileName();
        // The count includes the entry itself, so more than 1 means a clash. "/a/x.gp5" and
        // "/b/X.gp5" clash because case is ignored, and both are then shown with their full path.
        const auto sameName = std::count_if(list.begin(), list.end(), [&](const QString& other) {
            return QFileInfo(other).fileName().compare(name, Qt::CaseInsensitive) == 0;
        });
        const QString native = QDir::toNativeSeparators(path);
        QString text = sameName > 1 ? native : name;
        // A file name must not turn one of its letters into a keyboard mnemonic.
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Only the text has its ampersands doubled; the tool tip and the path to open keep the
        // real characters.
        entries.push_back(MenuEntry{text, native, path});
    }
    return entries;
}

void fillMenu(QMenu& menu, const QStringList& list, bool enabled, const std::function<void(const QString&)>& open)
{
    // Clearing also deletes the actions the menu owns, and their connections with them, so
    // refilling does not pile up handlers.
    menu.clear();
    if (list.isEmpty()) {
        menu.addAction(QStringLiteral("No recent files"))->setEnabled(false);
        return;
    }
    for (const MenuEntry& entry : menuEntries(list)) {
        QAction* action = menu.addAction(entry.text);
        action->setToolTip(plainToolTip(entry.toolTip));
        // While disabled, the entries stay listed but cannot be triggered.
        action->setEnabled(enabled);
        // The callback and the path are copied into the lambda because the entry is gone by the
        // time the action is triggered.
        QObject::connect(action, &QAction::triggered, action, [open, path = entry.path] {
            if (open)
                open(path);
        });
    }
}

QString unavailableText(const QString& path)
{
    return QStringLiteral("The score is no longer available:\n") + QDir::toNativeSeparators(path);
}

}
