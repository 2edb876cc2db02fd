/*
 * Checks the list of recently opened scores from the list operation itself, through its storage in
 * an INI file, to the menu entries built from it. The list and menu-text cases work on plain
 * strings, while the storage cases go through a settings path inside the fixture's temporary
 * folder. Each test gets a new fixture, so nothing stored by one test reaches another.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>

#include "tests/window/window_test_app.h"
#include "window/files/recent_files.h"

namespace {

namespace recent = tesk::recentFiles;

struct RecentFiles : ::testing::Test {
    QTemporaryDir folder;
    // Names a file that does not exist until a test writes to it, so the first read in a test
    // finds no keys.
    QString settingsPath() const { return folder.filePath(QStringLiteral("TeskRivare.ini")); }
};

TEST_F(RecentFiles, RememberingPutsTheCleanPathAtTheHeadOnce)
{
    struct Case {
        const char* name;
        QStringList before;
        QString path;
        QStringList after;
    };
    // In the second row "/a/x/../song.gp5" cleans to "/a/song.gp5", which is already in the list,
    // so it moves to the head and the list stays at two entries.
    const Case cases[] = {
        {"into an empty list", {}, "/a/song.gp5", {"/a/song.gp5"}},
        {"a path through a parent step is the same file", {"/a/b.gp5", "/a/song.gp5"}, "/a/x/../song.gp5",
         {"/a/song.gp5", "/a/b.gp5"}},
        {"an unclean stored entry is matched by its clean form", {"/a//song.gp5", "/a/b.gp5"}, "/a/song.gp5",
         {"/a/song.gp5", "/a/b.gp5"}},
        {"letter case counts", {"/a/Song.gp5"}, "/a/song.gp5", {"/a/song.gp5", "/a/Song.gp5"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recent::withRecentScore(c.before, c.path), c.after) << c.name;

    // The expected value is computed from the working directory, since that differs between runs.
    const QString relative = recent::withRecentScore({}, QStringLiteral("song.gp5")).front();
    EXPECT_EQ(relative, QDir::cleanPath(QDir::current().absoluteFilePath(QStringLiteral("song.gp5"))))
        << "a relative path is remembered in its absolute form";
}

TEST_F(RecentFiles, ElevenFilesKeepTheTenNewest)
{
    QStringList list;
    // The newest path is added last, so the list ends as 11, 10, down to 2, and 1 has fallen off
    // the end.
    for (int i = 1; i <= 11; ++i)
        list = recent::withRecentScore(list, QStringLiteral("/scores/%1.gp5").arg(i));
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(list.front(), QStringLiteral("/scores/11.gp5"));
    EXPECT_FALSE(list.contains(QStringLiteral("/scores/1.gp5")));
}

TEST_F(RecentFiles, SettingsFileRoundTrip)
{
    // Nothing has been written yet, so this read falls back to the second argument.
    EXPECT_EQ(recent::recentScores(settingsPath(), QStringLiteral("/a/last.gp5")), QStringList{"/a/last.gp5"})
        << "without the key the last file is the list";
    EXPECT_TRUE(recent::recentScores(settingsPath(), QString()).isEmpty());

    QStringList stored;
    // Stores 24 entries, each path followed by an empty one. Cutting to ten before dropping the
    // empty ones would leave only /s/0 to /s/4, so a last entry of /s/9 shows that the filter
    // comes first.
    for (int i = 0; i < 12; ++i)
        stored << QStringLiteral("/s/%1.gp5").arg(i) << QString();
    // The temporary QSettings is destroyed at the end of the statement, which writes the value out
    // before the next read.
    QSettings(settingsPath(), QSettings::IniFormat).setValue(QStringLiteral("Files/RecentScores"), stored);
    const QStringList read = recent::recentScores(settingsPath(), QStringLiteral("/a/last.gp5"));
    ASSERT_EQ(read.size(), 10) << "empty entries dropped, ten kept";
    EXPECT_EQ(read.front(), QStringLiteral("/s/0.gp5"));
    EXPECT_EQ(read.back(), QStringLiteral("/s/9.gp5"));

    recent::storeRecentScores(settingsPath(), {QStringLiteral("/x/one.gp5"), QStringLiteral("/x/two.gp4")});
    EXPECT_EQ(recent::recentScores(settingsPath(), QString()),
              (QStringList{QStringLiteral("/x/one.gp5"), QStringLiteral("/x/two.gp4")}));
    QSettings(settingsPath(), QSettings::IniFormat).setValue(QStringLiteral("Files/RecentScores"), QStringList{});
    EXPECT_TRUE(recent::recentScores(settingsPath(), QStringLiteral("/a/last.gp5")).isEmpty())
        << "a stored empty list is not replaced by the last file";
}

TEST_F(RecentFiles, LastFolderDefaultsToHomeAndStoresTheFilesFolder)
{
    EXPECT_EQ(recent::lastFolder(settingsPath()), QDir::homePath());
    // Takes the path of a file, not of a folder; the part before the file name is what is kept.
    recent::setLastFolder(settingsPath(), QStringLiteral("/music/rock/song.gp5"));
    EXPECT_EQ(recent::lastFolder(settingsPath()), QStringLiteral("/music/rock"));
}

TEST_F(RecentFiles, MenuTextsAreFileNamesUnlessTheyClash)
{
    // The first two names differ only in letter case and still count as a clash, so both show
    // their full path, although the stored list treats such paths as different files.
    const QStringList list{"/one/song.gp5", "/two/Song.gp5", "/three/Rock & Roll.gp5", "/four/solo.gp4"};
    const auto entries = recent::menuEntries(list);
    ASSERT_EQ(entries.size(), 4U);
    EXPECT_EQ(entries[0].text, QDir::toNativeSeparators("/one/song.gp5"));
    EXPECT_EQ(entries[1].text, QDir::toNativeSeparators("/two/Song.gp5"));
    // A single ampersand in a menu text marks a shortcut letter in Qt, so it is doubled to be
    // shown.
    EXPECT_EQ(entries[2].text, QStringLiteral("Rock && Roll.gp5"));
    EXPECT_EQ(entries[3].text, QStringLiteral("solo.gp4"));
    EXPECT_EQ(entries[3].toolTip, QDir::toNativeSeparators("/four/solo.gp4"));
    EXPECT_EQ(entries[3].path, QStringLiteral("/four/solo.gp4"));
}

TEST_F(RecentFiles, MenuEntriesOpenTheirStoredPath)
{
    // QMenu is a widget, and Qt needs the application object to exist before any widget is made.
    tesk::testing::windowApplication();
    QMenu menu;
    QStringList opened;
    const auto open = [&](const QString& path) { opened << path; };
    recent::fillMenu(menu, {}, true, open);
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions().front()->text(), QStringLiteral("No recent files"));
    EXPECT_FALSE(menu.actions().front()->isEnabled());

    recent::fillMenu(menu, {"/a/x.gp5", "/b/<b>y</b>.gp3"}, true, open);
    ASSERT_EQ(menu.actions().size(), 2) << "the menu is rebuilt, not appended to";
    EXPECT_TRUE(menu.actions().front()->isEnabled());
    EXPECT_EQ(menu.actions().front()->toolTip(), QDir::toNativeSeparators("/a/x.gp5"));
    // Qt draws a tooltip that looks like markup as rich text, so the angle brackets have to be
    // escaped.
    EXPECT_TRUE(menu.actions().back()->toolTip().contains(QStringLiteral("&lt;b&gt;")))
        << "a path that looks like markup is shown as it is";
    // The callback must receive the plain path, not the escaped tooltip.
    menu.actions().back()->trigger();
    EXPECT_EQ(opened, QStringList{"/b/<b>y</b>.gp3"});

    recent::fillMenu(menu, {"/a/x.gp5"}, false, open);
    EXPECT_FALSE(menu.actions().front()->isEnabled()) << "entries wait while a load or save runs";
}

}
