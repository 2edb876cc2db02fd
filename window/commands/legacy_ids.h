#pragma once
// Command, menu and toolbar ids of the older identifier scheme and their current names, and the one-time
// rewrite of a settings file's stored shortcuts and saved toolbar layouts to the current names.
#include <QList>
#include <QString>

class QSettings;

namespace tesk::ui {

struct LegacyIdentifierPair {
    QString old;
    QString current;
};

// Every old and every current identifier occurs once, and no old identifier is a current one.
const QList<LegacyIdentifierPair>& legacyIdentifierPairs();

// Moves "Shortcuts/" + old id to the current id (never over a shortcut already stored there) and renames the
// toolbars inside the saved toolbar layouts, then marks the file with "Interface/EnglishIdentifiers"; a marked
// file is left as it is.
void migrateLegacyIdentifiers(QSettings& settings);

}
