#include "formats/midi/import_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

TEST(ImportFolder, FollowsTheLastFolderUntilAFileIsChosen)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString settings = folder.filePath(QStringLiteral("TeskRivare.ini"));
    const QString last = folder.filePath(QStringLiteral("last"));
    EXPECT_EQ(tesk::midiImport::importFolder(settings, last), last);

    // Remembered as soon as it is chosen, whether or not the file then reads: it need not even exist.
    QDir(folder.path()).mkpath(QStringLiteral("songs/midi"));
    tesk::midiImport::rememberImportFolder(settings, folder.filePath(QStringLiteral("songs/midi/../midi/broken.mid")));
    EXPECT_EQ(tesk::midiImport::importFolder(settings, last), QDir(folder.filePath(QStringLiteral("songs/midi"))).absolutePath());
    EXPECT_EQ(tesk::midiImport::importFolder(settings, QString()), folder.filePath(QStringLiteral("songs/midi")));
}
