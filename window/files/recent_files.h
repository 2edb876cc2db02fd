#pragma once
// Where the user works: the ten most recent scores and the last folder, kept in the settings file, and the
// entries of the two recent-scores menus.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QMenu;

namespace tesk::recentFiles {

// Stored lists and menus never hold more entries than this.
inline constexpr int maximumEntries = 10;

// "Files/RecentScores" without empty entries, at most ten; a settings file without the key gives the last file.
QStringList recentScores(const QString& settingsPath, const QString& lastFile);

// The clean absolute form under which a path is remembered.
QString rememberedPath(const QString& path);

// The list after opening or saving `path`: its clean absolute form at the head, every other entry with the same
// clean path (letter case significant) dropped, cut to ten entries.
QStringList withRecentScore(QStringList list, const QString& path);

// Writes the list to "Files/RecentScores".
void storeRecentScores(const QString& settingsPath, const QStringList& list);

// "Files/LastFolder", the user's home folder when it was never stored.
QString lastFolder(const QString& settingsPath);
// Stores the absolute folder holding `path`.
void setLastFolder(const QString& settingsPath, const QString& path);

struct MenuEntry {
    QString text;     // ready for a menu: ampersands doubled
    QString toolTip;  // the full path with native separators
    QString path;     // as stored in the list
};

// The file name of each entry, or its full native path when another entry has the same file name ignoring
// letter case.
std::vector<MenuEntry> menuEntries(const QStringList& list);

// Fills the menu afresh: one disabled "No recent files" entry for an empty list, else one entry per score, all
// enabled or all disabled, each calling `open` with its stored path.
void fillMenu(QMenu& menu, const QStringList& list, bool enabled, const std::function<void(const QString&)>& open);

// The warning text for an entry whose file is gone.
QString unavailableText(const QString& path);

}
