#pragma once
// Files of one export that appear together or not at all, such as the pages of a PNG export: each is written into a
// hidden folder beside its target, and only when every one is written are they moved into place. A failure
// removes what was written and leaves older files of the same names as they were. The folder's name says whose it
// is (".tesk-export-", the machine, the process), so that one left behind by an export that was killed is
// recognised and cleared (removeStaleStaging) by the next export to that folder.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace tesk {

class StagedFiles {
public:
    // A staging folder in `folder`. Throws outputFile::failure(what, shownPath, reason) when the folder cannot be
    // made.
    StagedFiles(const QString& folder, const QString& what, const QString& shownPath);

    // Writes the bytes that are to become `target` (a file in the same folder). Throws the failure naming target.
    void add(const QString& target, const QByteArray& bytes);

    // Moves every file into place. When one cannot be moved, those already moved are taken back, the older
    // files are put back, and it throws the failure naming that file.
    void commit();

private:
    struct Entry {
        QString target;
        QString staged;
        QString older; // where the older file of the target's name waits during commit(), empty when none
    };
    QString what_;
    QTemporaryDir folder_;
    std::vector<Entry> entries_;
};

// The start of the names of this process's staging folders.
QString stagingPrefix();

// Clears the staging folders in `folder` that no export is using any more: those of this machine whose process has
// ended, and those of another machine untouched for a day. An older file that waited there for its new one puts
// itself back where nothing has taken its place; the rest is removed. Folders of other names and links are left
// alone, and what cannot be removed stays.
void removeStaleStaging(const QString& folder);

}
