// The ".bak" copy a save keeps of the file it replaces: only of a regular file, never through a link, made
// only once the save is verified, and never waiting on a FIFO.
#include "formats/gp/gp5_save.h"

#include "formats/gp/save_test_scores.h"
#include "tests/formats/gp/scratch_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tesk::gp {
namespace {

using testing::SaveScoreBuilder;

Json backupScore()
{
    SaveScoreBuilder builder;
    builder.beat(0, 0, 0, {{1, 3}});
    return builder.build();
}

class Gp5SaveBackup : public testing::ScratchFolder {
public:
    // Runs a save on another thread and gives up waiting after a few seconds; a save blocked on a FIFO is
    // then released by opening the FIFO's other end, so that the test fails instead of hanging.
    std::string saveWithin(const Json& document, const QString& destination, const QString& fifoToRelease = {})
    {
        auto task = std::async(std::launch::async, [&] {
            try {
                saveFile(document, destination, {}, nullptr, true);
            } catch (const std::exception& error) {
                return std::string(error.what());
            }
            return std::string();
        });
        if (task.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "the save waited on " << fifoToRelease.toStdString();
            // A reader waiting to open is let through and then reads the end; a writer waiting to open finds a
            // reader that goes away at once. Repeated, for a save that waits more than once.
            do {
                const int writer = ::open(QFile::encodeName(fifoToRelease).constData(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0)
                    ::close(writer);
                const int reader = ::open(QFile::encodeName(fifoToRelease).constData(), O_RDONLY | O_NONBLOCK);
                if (reader >= 0)
                    ::close(reader);
            } while (task.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready);
        }
        return task.get();
    }

    // Temporary files and locks left behind: names that end in a random six-character suffix, or in ".lock".
    QStringList leftovers() const
    {
        const QRegularExpression temporary(QStringLiteral("[.-][A-Za-z0-9]{6}$|\\.lock$"));
        return entries().filter(temporary);
    }
};

TEST_F(Gp5SaveBackup, TheReplacedRegularFileIsKeptAndANewFileGetsNone)
{
    const Json document = backupScore();
    EXPECT_EQ(saveWithin(document, path("song.gp5")), "");
    EXPECT_FALSE(QFileInfo::exists(path("song.gp5.bak")));

    writeFile("song.gp5", "the earlier version");
    EXPECT_EQ(saveWithin(document, path("song.gp5")), "");
    EXPECT_EQ(contents("song.gp5.bak"), "the earlier version");
    EXPECT_NE(contents("song.gp5"), "the earlier version");
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
}

TEST_F(Gp5SaveBackup, AFailedSaveLeavesTheEarlierBackupAsItWas)
{
    struct Case {
        const char* name;
        std::function<void(Json&)> spoil;
    };
    const Case cases[] = {
        {"note refused before encoding",
         [](Json& document) { document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"][0]["value"] = 90; }},
        // The key's mode is not stored in GP5 files: the save is refused once the bytes read back.
        {"refused when read back", [](Json& document) { document["song"]["key"]["value"] = Json::array({3, 1}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("song.gp5", "the file on disk");
        writeFile("song.gp5.bak", "an earlier backup");
        Json document = backupScore();
        c.spoil(document);
        EXPECT_NE(saveWithin(document, path("song.gp5")), "");
        EXPECT_EQ(contents("song.gp5.bak"), "an earlier backup");
        EXPECT_EQ(contents("song.gp5"), "the file on disk");
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    }
}

TEST_F(Gp5SaveBackup, LinksAreNeitherCopiedNorWrittenThrough)
{
    writeFile("elsewhere.txt", "not ours to change");
    writeFile("song.gp5", "the earlier version");
    link(path("elsewhere.txt"), QStringLiteral("song.gp5.bak"));
    EXPECT_EQ(saveWithin(backupScore(), path("song.gp5")), "");
    EXPECT_EQ(contents("elsewhere.txt"), "not ours to change");
    EXPECT_TRUE(isRegular(QStringLiteral("song.gp5.bak")));
    EXPECT_EQ(contents("song.gp5.bak"), "the earlier version");

    // A destination that is a link is saved through (the link's file is the score), but gets no backup:
    // what the link points at is not copied.
    writeFile("linked.gp5", "the linked version");
    link(path("linked.gp5"), QStringLiteral("via-link.gp5"));
    EXPECT_EQ(saveWithin(backupScore(), path("via-link.gp5")), "");
    EXPECT_FALSE(QFileInfo::exists(path("via-link.gp5.bak")));
    EXPECT_NE(contents("linked.gp5"), "the linked version");
}

TEST_F(Gp5SaveBackup, FifosNeverHoldTheSave)
{
    // A FIFO where the backup goes is replaced, not opened.
    writeFile("song.gp5", "the earlier version");
    fifo(QStringLiteral("song.gp5.bak"));
    EXPECT_EQ(saveWithin(backupScore(), path("song.gp5"), path("song.gp5.bak")), "");
    EXPECT_TRUE(isRegular(QStringLiteral("song.gp5.bak")));
    EXPECT_EQ(contents("song.gp5.bak"), "the earlier version");

    // A FIFO in the score's own place is no file to back up; the save replaces it.
    fifo(QStringLiteral("pipe.gp5"));
    EXPECT_EQ(saveWithin(backupScore(), path("pipe.gp5"), path("pipe.gp5")), "");
    EXPECT_FALSE(QFileInfo::exists(path("pipe.gp5.bak")));
    EXPECT_TRUE(isRegular(QStringLiteral("pipe.gp5")));
}

}
}
