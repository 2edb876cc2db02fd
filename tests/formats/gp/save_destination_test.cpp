/*
 * Checks how a score is put in place on disk: sameFile has to tell whether two paths lead to one
 * file, and writeAtomically has to replace a destination completely or leave it as it was. The
 * tests work on real files in the fixture's scratch folder. The callback given to writeAtomically
 * runs before the commit, so tests use it to look at the old file, to abort the save by throwing,
 * or to change the folder at the worst moment. Listings taken afterwards show whether a temporary
 * file, a lock or an unexpected backup was left behind.
 */
#include "formats/gp/save_destination.h"

#include "tests/formats/gp/scratch_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesk::gp {
namespace {

using SaveDestination = testing::ScratchFolder;

TEST_F(SaveDestination, SameFileResolvesLinksRelativePartsAndNewFiles)
{
    writeFile("a.gp5", "a");
    writeFile("b.gp5", "b");
    ASSERT_TRUE(QFile::link(path("a.gp5"), path("link.gp5")));
    ASSERT_TRUE(QDir(folder.path()).mkdir("sub"));
    EXPECT_TRUE(sameFile(path("a.gp5"), path("link.gp5")));
    // A hard link has no target to resolve: both names are equal entries for the same file, so
    // comparing resolved paths would not be enough here.
    ASSERT_EQ(::link(QFile::encodeName(path("a.gp5")).constData(), QFile::encodeName(path("hard.gp5")).constData()), 0);
    EXPECT_TRUE(sameFile(path("hard.gp5"), path("a.gp5")));
    EXPECT_TRUE(sameFile(path("sub/../a.gp5"), path("a.gp5")));
    // Neither path exists yet, so the match has to come from the resolved folder and the name, not
    // from a file's identity on disk.
    EXPECT_TRUE(sameFile(path("new.gp5"), path("sub/../new.gp5")));
    EXPECT_FALSE(sameFile(path("a.gp5"), path("b.gp5")));
    ASSERT_TRUE(QFile::link(path("gone.gp5"), path("dangling.gp5")));
    EXPECT_TRUE(sameFile(path("dangling.gp5"), path("gone.gp5"))) << "a link to a vanished file still names it";
    EXPECT_FALSE(sameFile(path("a.gp5"), path("new.gp5")));
    EXPECT_FALSE(sameFile(path("a.gp5"), QString()));
    // Two empty paths are equal as strings but name no file, so they must not count as the same
    // one.
    EXPECT_FALSE(sameFile(QString(), QString()));
}

TEST_F(SaveDestination, WritesNewFilesAndReplacesOldOnes)
{
    // An empty callback is allowed. Without the fourth argument no backup is kept, which is why
    // the listing at the end holds no "old.gp5.bak".
    writeAtomically(path("new.gp5"), "fresh", {});
    EXPECT_EQ(contents("new.gp5"), "fresh");
    writeFile("old.gp5", "old contents");
    // Without this flag a callback that is never run would go unnoticed, and the expectation
    // inside it would never be checked.
    bool called = false;
    writeAtomically(path("old.gp5"), "replaced", [&] {
        called = true;
        EXPECT_EQ(contents("old.gp5"), "old contents") << "the destination changes only on commit";
    });
    EXPECT_TRUE(called);
    EXPECT_EQ(contents("old.gp5"), "replaced");
    EXPECT_EQ(entries(), QStringList({"new.gp5", "old.gp5"}));
}

TEST_F(SaveDestination, WritingThroughALinkReplacesItsTarget)
{
    writeFile("a.gp5", "a");
    ASSERT_TRUE(QFile::link(path("a.gp5"), path("link.gp5")));
    writeAtomically(path("link.gp5"), "through link", {});
    EXPECT_EQ(contents("a.gp5"), "through link");
    // A rename onto the link's own path would leave a regular file there and the target untouched;
    // the link has to survive as a link.
    EXPECT_TRUE(QFileInfo(path("link.gp5")).isSymLink());
}

TEST_F(SaveDestination, FailuresLeaveTheDestinationAndNoTemporaryFile)
{
    writeFile("old.gp5", "old contents");
    // The exception from the callback reaches the caller as it is, and the commit that would have
    // followed does not happen.
    EXPECT_THROW(writeAtomically(path("old.gp5"), "new", [] { throw std::runtime_error("changed"); }), std::runtime_error);
    EXPECT_EQ(contents("old.gp5"), "old contents");
    EXPECT_EQ(entries(), QStringList({"old.gp5"}));

    const struct {
        const char* name;
        QString destination;
    } unwritable[] = {
        {"missing folder", path("missing/score.gp5")},
        {"a folder in the way", path("folder.gp5")},
    };
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder.gp5"));
    for (const auto& c : unwritable) {
        SCOPED_TRACE(c.name);
        try {
            writeAtomically(c.destination, "new", {});
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& error) {
            // rfind with position 0 looks for the text at the very start, so this is a "starts
            // with" check. The next line requires something after the prefix, since the prefix
            // alone gives the user no reason.
            EXPECT_EQ(std::string(error.what()).rfind("Could not prepare GP5 save: ", 0), 0u) << error.what();
            EXPECT_GT(std::string(error.what()).size(), std::string("Could not prepare GP5 save: ").size());
        }
    }
    EXPECT_EQ(entries(), QStringList({"folder.gp5", "old.gp5"}));
    // Nothing may have been written into the folder that stands in the score's place either.
    EXPECT_TRUE(QDir(path("folder.gp5")).isEmpty());
}

TEST_F(SaveDestination, AWriteThatRunsOutOfRoomSaysWhyAndKeepsTheOldFile)
{
    // A file size limit stands in for a full disk: the write stops part way, as it does when the disk fills.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A threadsafe death test starts the binary again and runs this test from its top, so the
    // child writes an old.gp5 in a scratch folder of its own.
    writeFile("old.gp5", "old contents");
    const auto writeBeyondTheLimit = [this] {
        // The limit is 4096 bytes and the score below has 65536, so the write fails after at most
        // a sixteenth of it.
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        // By default this signal ends the process. Ignored, it lets the write fail with the error
        // "File too large", which the save can then report.
        std::signal(SIGXFSZ, SIG_IGN);
        std::string message = "no failure";
        try {
            writeAtomically(path("old.gp5"), QByteArray(65536, 'x'), {});
        } catch (const std::runtime_error& error) {
            message = error.what();
        }
        // The check has to be made in the child, because the parent has a different scratch
        // folder.
        const bool kept = contents("old.gp5") == "old contents" && entries() == QStringList({"old.gp5"});
        std::fprintf(stderr, "kept:%d %s\n", int(kept), message.c_str());
        // _Exit runs no destructor: the child's scratch folder goes first.
        folder.remove();
        // The exit code is 0 even when the old file was lost; the verdict travels in the "kept:"
        // text on stderr, which the parent matches.
        std::_Exit(0);
    };
    EXPECT_EXIT(writeBeyondTheLimit(), ::testing::ExitedWithCode(0),
                "kept:1 Could not write complete GP5 score to \".*/old\\.gp5\": File too large");
}

// A name as long as a name may be but for its ".bak": the temporary files and the lock beside it are named shorter.
TEST_F(SaveDestination, AScoreWithTheLongestNameSavesWithItsBackup)
{
    // 247 letters and ".gp5" make 251 bytes, and ".bak" brings the backup to 255, the usual limit
    // for a single name on Linux file systems.
    const QString name = QString(247, QLatin1Char('a')) + QStringLiteral(".gp5");
    writeFile(name, "the earlier version");
    writeAtomically(path(name), "the new version", {}, true);
    EXPECT_EQ(contents(name), "the new version");
    EXPECT_EQ(contents(name + QStringLiteral(".bak")), "the earlier version");
    EXPECT_EQ(entries(), QStringList({name, name + QStringLiteral(".bak")}));
}

// Gives the permission bits without the file type, following links. A result of 0 also stands for
// a file that cannot be examined, so a missing file fails the comparisons below.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

TEST_F(SaveDestination, TheScoreAndItsBackupKeepTheScoresPermissions)
{
    for (const mode_t mode : {0644, 0664, 0640, 0600}) {
        // The trace prints the mode in decimal: 0644 shows as 420.
        SCOPED_TRACE(mode);
        writeFile("song.gp5", "the earlier version");
        ASSERT_EQ(::chmod(QFile::encodeName(path("song.gp5")).constData(), mode), 0);
        // The backup of the previous round goes first, so the one examined below was made in this
        // round.
        QFile::remove(path("song.gp5.bak"));
        writeAtomically(path("song.gp5"), "the new version", {}, true);
        EXPECT_EQ(contents("song.gp5"), "the new version");
        EXPECT_EQ(contents("song.gp5.bak"), "the earlier version");
        EXPECT_EQ(modeOf(path("song.gp5")), mode);
        EXPECT_EQ(modeOf(path("song.gp5.bak")), mode);
    }
    // A new score gets what any new file gets.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    // The mask can be read only by setting another, hence the pair of calls above. With a mask of
    // 022 the new score gets 0666 & ~022 = 0644. A backup is asked for, but there is no earlier
    // version to keep, so the listing shows none.
    writeAtomically(path("new.gp5"), "fresh", {}, true);
    EXPECT_EQ(modeOf(path("new.gp5")), 0666 & ~mask);
    EXPECT_EQ(entries(), QStringList({"new.gp5", "song.gp5", "song.gp5.bak"}));
}

// A score made write-protected (as "chmod 444" or a file manager's "read-only" make it), reached itself or through a
// link, is left byte for byte with its permissions, even by the superuser, whom the system lets write it: its
// permission bits decide. Nothing is left beside it, no backup either.
TEST_F(SaveDestination, AWriteProtectedScoreIsRefusedAndLeftByteForByte)
{
    const struct {
        const char* name;
        mode_t mode;
        const char* destination;
    } cases[] = {
        {"readable by all", 0444, "song.gp5"},
        {"readable by its owner", 0400, "song.gp5"},
        {"readable and runnable by all", 0555, "song.gp5"},
        {"through a link", 0444, "link.gp5"},
    };
    link(QStringLiteral("song.gp5"), QStringLiteral("link.gp5"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::chmod(QFile::encodeName(path("song.gp5")).constData(), 0644);
        // The previous round left the file without write permission, which would stop an ordinary
        // user from rewriting it, so the mode is opened up first. In the first round there is no
        // file yet and that call changes nothing.
        writeFile("song.gp5", "the protected version");
        ASSERT_EQ(::chmod(QFile::encodeName(path("song.gp5")).constData(), c.mode), 0);
        try {
            writeAtomically(path(c.destination), "the new version", {}, true);
            ADD_FAILURE() << "replaced a write-protected file";
        } catch (const DestinationRefusal& refusal) {
            EXPECT_EQ(refusal.reason, DestinationRefusal::Reason::WriteProtected);
            // The message names song.gp5 in the link case too: the user has to learn which file is
            // protected, not which link led to it.
            EXPECT_EQ(QString::fromUtf8(refusal.what()),
                      QStringLiteral("Could not prepare GP5 save: Existing file \"%1\" is not writable: it is "
                                     "write-protected.")
                          .arg(path("song.gp5")));
        }
        EXPECT_EQ(contents("song.gp5"), "the protected version");
        EXPECT_EQ(modeOf(path("song.gp5")), c.mode);
        EXPECT_EQ(entries(), QStringList({"link.gp5", "song.gp5"}));
    }
    // With one write permission back, the file is replaced.
    ASSERT_EQ(::chmod(QFile::encodeName(path("song.gp5")).constData(), 0644), 0);
    writeAtomically(path("song.gp5"), "the new version", {});
    EXPECT_EQ(contents("song.gp5"), "the new version");
}

TEST_F(SaveDestination, AFailedSaveNamesTheFolderOrTheFileAndTheReason)
{
    writeFile("notes.txt", "a file, not a folder");
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder.gp5"));
    // A folder the user may not write in. The superuser may write in any folder of a disk, but not in the
    // kernel's own /sys, which refuses new files to everyone (or, mounted read-only, is on a read-only disk).
    QString readOnly = QStringLiteral("/sys");
    if (::geteuid() != 0) {
        ASSERT_TRUE(QDir(folder.path()).mkdir("locked"));
        readOnly = path("locked");
        // Mode 0555 still lets the folder be entered and listed, so creating a file in it is what
        // fails.
        ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0555), 0);
    }
    const QString prepare = QStringLiteral("Could not prepare GP5 save: ");
    const struct {
        const char* name;
        QString destination;
        QStringList messages;  // any of them
    } cases[] = {
        {"missing folder", path("missing/score.gp5"),
         {prepare + QStringLiteral("the folder \"%1\" does not exist.").arg(path("missing"))}},
        {"a file in the folder's place", path("notes.txt/score.gp5"),
         {prepare + QStringLiteral("\"%1\" is not a folder.").arg(path("notes.txt"))}},
        {"a folder in the score's place", path("folder.gp5"),
         {prepare + QStringLiteral("\"%1\" is a folder, not a score file.").arg(path("folder.gp5"))}},
        {"read-only folder", readOnly + QStringLiteral("/score.gp5"),
         {prepare + QStringLiteral("the folder \"%1\" is read-only for you (Permission denied).").arg(readOnly),
          prepare + QStringLiteral("the folder \"%1\" is on a read-only disk (Read-only file system).").arg(readOnly)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            writeAtomically(c.destination, "new", {});
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& error) {
            // contains compares whole strings here, so the complete message has to match one of
            // the accepted ones.
            EXPECT_TRUE(c.messages.contains(QString::fromUtf8(error.what()))) << error.what();
        }
    }
    ::chmod(QFile::encodeName(path("locked")).constData(), 0755);

    // The rename itself refused: something put a folder with files in the score's place meanwhile.
    writeFile("old.gp5", "old contents");
    try {
        // The destination is still a plain file when the save is prepared. Swapping it inside the
        // callback gets past the check for a folder in the score's place, so the failure comes
        // from the commit and carries the other prefix.
        writeAtomically(path("old.gp5"), "new", [this] {
            QFile::remove(path("old.gp5"));
            QDir(folder.path()).mkdir("old.gp5");
            writeFile("old.gp5/inside", "x");
        });
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("Could not commit GP5 save of \"%1\": Is a directory").arg(path("old.gp5")));
    }
    EXPECT_EQ(QDir(path("old.gp5")).entryList(QDir::Files), QStringList{"inside"});
    // The test's own files and folders are still here, so the listing is narrowed to names
    // containing "saving".
    EXPECT_EQ(entries().filter(QStringLiteral("saving")), QStringList()) << "no temporary file is left";
}

}
}
