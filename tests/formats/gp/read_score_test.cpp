// Loading score files: the size cap on what is actually read, paths that are not regular files,
// format detection by the first bytes and the digest of the bytes read.
#include "formats/gp/read_score.h"
#include "formats/gp/song_codec.h"
#include "tests/formats/gp/codec_song_builder.h"
#include "tests/common/error_text.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>

namespace {

using tesk::Json;

QByteArray smallScore()
{
    tesk::gp::testing::SongBuilder builder;
    builder.bars(1).track("Lead").measures();
    builder.addBeat(0, 0, tesk::gp::testing::beat(4, {tesk::gp::testing::note(1, 3)}));
    return tesk::gp::encodeSongBytes(builder.build());
}

// GoogleTest builds a new fixture for each test, so every test gets its own temporary folder,
// removed with the fixture.
class ScoreFiles : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file is closed, and so flushed, when the function returns; callers can read the path
        // at once.
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(ScoreFiles, ReadsTheWholeFileAndDigestsEveryByte)
{
    const QByteArray bytes = smallScore();
    // The bytes are in the version 5 format despite the gpx ending: the content decides how a file
    // is read, not its name.
    const QString path = write("song.gpx", bytes);
    const Json first = tesk::gp::readFile(path);
    const Json second = tesk::gp::readFile(path);
    EXPECT_EQ(first["sourceSha256"], second["sourceSha256"]);
    EXPECT_EQ(first["sourceSha256"].get<std::string>(),
              std::string(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().constData()));
    EXPECT_EQ(first["sourceVersion"], "FICHIER RIVARE PRO v5.10");

    // One byte after the end of the song changes the digest but not the decoded song, so the
    // digest covers bytes the decoder makes no use of.
    const Json longer = tesk::gp::readFile(write("longer.gp5", bytes + QByteArray(1, 'x')));
    EXPECT_NE(longer["sourceSha256"], first["sourceSha256"]);
    EXPECT_EQ(longer["song"], first["song"]);
}

TEST_F(ScoreFiles, RefusesWhatCannotBeOpenedAsARegularFile)
{
    EXPECT_EQ(messageOf([&] { tesk::gp::readFile(dir.filePath("missing.gp5")); }),
              "Could not open score: No such file or directory");
    EXPECT_EQ(messageOf([&] { tesk::gp::readFile(dir.path()); }), "Could not open score: not a regular file");
    const QString fifo = dir.filePath("pipe.gp5");
    // A pipe without a writer would block an ordinary open for reading, so a reader that did not
    // check the file type first could hang here.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(messageOf([&] { tesk::gp::readFile(fifo); }), "Could not open score: not a regular file");
    // This device never reports an end, so reading until the end would not finish.
    EXPECT_EQ(messageOf([&] { tesk::gp::readFile("/dev/zero"); }), "Could not open score: not a regular file");
}

TEST_F(ScoreFiles, AnEmptyFileIsTruncatedAtByteZero)
{
    EXPECT_EQ(messageOf([&] { tesk::gp::readFile(write("empty.gp5", {})); }), "Truncated Rivare Pro file at byte 0");
}

TEST_F(ScoreFiles, TheSizeCapAdmitsExactly128MiB)
{
    const QString exact = dir.filePath("exact.gp5");
    {
        QFile file(exact);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Growing the file by resize gives it the full length without building that many bytes in
        // memory. The content is no score, which is why readScoreBytes is called below and not
        // readFile.
        ASSERT_TRUE(file.resize(tesk::gp::maxScoreBytes));
    }
    EXPECT_EQ(tesk::gp::readScoreBytes(exact).size(), tesk::gp::maxScoreBytes);
    {
        QFile file(exact);
        // ReadWrite keeps the existing length, where WriteOnly alone would truncate the file; it
        // then grows by the single byte that passes the cap.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(tesk::gp::maxScoreBytes + 1));
    }
    EXPECT_EQ(messageOf([&] { tesk::gp::readScoreBytes(exact); }), "Score exceeds 128 MB limit");
    // decode has to apply the cap itself, since bytes handed to it directly never went through
    // readScoreBytes.
    QByteArray tooLarge(qsizetype(tesk::gp::maxScoreBytes + 1), '\0');
    EXPECT_EQ(messageOf([&] { tesk::gp::decode(tooLarge); }), "Score exceeds 128 MB limit");
}

TEST(ScoreDetection, ContainerPrefixesGoToTheModernImporter)
{
    for (const char* prefix : {"PK", "BCFS", "BCFZ"}) {
        SCOPED_TRACE(prefix);
        // The zeros after the prefix make no valid container, so an error is expected either way;
        // its wording tells which reader took the bytes. Neither the classic codec's byte position
        // nor its version refusal may appear.
        const std::string message = messageOf([&] { tesk::gp::decode(QByteArray(prefix) + QByteArray(40, '\0')); });
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(message.find("Rivare Pro file at byte"), std::string::npos) << message;
        EXPECT_NE(message, "Unsupported Rivare Pro version");
    }
    // Shorter arrays do not match a prefix and go to the classic codec, whose version field they break.
    EXPECT_EQ(messageOf([&] { tesk::gp::decode(QByteArray("P")); }), "Invalid packed string length");
    EXPECT_EQ(messageOf([&] { tesk::gp::decode(QByteArray("BCF")); }), "Invalid packed string length");
}

}
