// Reading a score counts what it builds against what its file's size allows: crafted files that would
// build far more are refused with one sentence, real ones stay well inside.
#include "formats/gp/modern_import.h"
#include "formats/gp/read_score.h"
#include "formats/gp/song_codec.h"
#include "model/reading_budget.h"
#include "tests/common/corpus_folder.h"
#include "tests/common/error_text.h"
#include "tests/common/fan_out_score.h"
#include "tests/formats/gp/codec_song_builder.h"
#include "tests/formats/gp/maximal_counts_score.h"

#include <gtest/gtest.h>

#include <QDirIterator>

#include <limits>
#include <string>

namespace {

using tesk::Json;

std::int64_t bytesToDecode(const QByteArray& bytes)
{
    const std::int64_t before = tesk::json::threadBlockBytes();
    const Json document = tesk::gp::decode(bytes);
    return tesk::json::threadBlockBytes() - before;
}

// A reading of the file as decode makes it, under a budget of exactly limit bytes.
struct EdgeReading {
    std::string error;
    // The most the reading had taken at any of its checks.
    std::int64_t mostTaken = 0;
};

EdgeReading readWithin(const QByteArray& bytes, std::int64_t limit)
{
    const tesk::ReadingBudget budget(tesk::ReadingLimit{limit});
    EdgeReading reading;
    reading.error = errorOf([&] {
        if (bytes.startsWith("PK") || bytes.startsWith("BCFS") || bytes.startsWith("BCFZ")) {
            tesk::gp::decodeModern(bytes);
            return;
        }
        tesk::gp::CodecStream stream;
        stream.bytes = bytes;
        tesk::gp::transferSong(stream, tesk::gp::codecTemplate("Song"));
    });
    reading.mostTaken = budget.mostTaken();
    return reading;
}

// What the reading of the file takes at most, once what the first reading in the process makes to keep (shared
// defaults) is made.
std::int64_t mostTakenReading(const QByteArray& bytes)
{
    readWithin(bytes, std::numeric_limits<std::int64_t>::max());
    const EdgeReading reading = readWithin(bytes, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(reading.error, "no error");
    return reading.mostTaken;
}

// A file opens under a budget of exactly what its reading takes, and is refused under one byte less; well below
// that, it is refused before its bars are built, on both sides of the format.
TEST(ReadingBudget, TheRefusalBeforeBuildingKeepsToTheEdgeOfTheBudget)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"archive of one voice of 512 beats in 32 master bars", tesk::testing::fanOutScore(32, 512)},
        {"version 3 file of 16 bars of 2,048 note-less beats", tesk::gp::testing::maximalCountsScore(16, 2048)},
        {"version 5 song of quarter notes on four tracks",
         tesk::gp::encodeSongBytes(tesk::gp::testing::quarterNoteSong(8000, 4))},
    };
    for (const Case& c : cases) {
        const std::int64_t most = mostTakenReading(c.bytes);
        ASSERT_GT(most, std::int64_t(1) << 20) << c.name;
        EXPECT_EQ(readWithin(c.bytes, most).error, "no error") << c.name;
        EXPECT_EQ(readWithin(c.bytes, most - 1).error, tesk::readingBudgetRefusal) << c.name;
        const EdgeReading early = readWithin(c.bytes, most / 2);
        EXPECT_EQ(early.error, tesk::readingBudgetRefusal) << c.name;
        // At most a bar or so built: the largest bars here are a sixteenth of the file.
        EXPECT_LT(early.mostTaken, most / 8) << c.name;
    }
}

TEST(ReadingBudget, CraftedFilesAreRefusedWithTheBudgetSentence)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"one voice of 4,096 beats in 512 master bars", tesk::testing::fanOutScore(512)},
        // A quarter of the bars pass the budget of their smaller file as well.
        {"a version 3 file of half a million note-less beats", tesk::gp::testing::maximalCountsScore(120)},
        {"a version 3 file of two million note-less beats", tesk::gp::testing::maximalCountsScore()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] { tesk::gp::decode(c.bytes); }), tesk::readingBudgetRefusal) << c.name;
        // Refused before the bars take memory, not after taking the budget.
        const std::int64_t budget = tesk::readingBudgetFor(c.bytes.size());
        EXPECT_LT(readWithin(c.bytes, budget).mostTaken, budget / 20) << c.name;
    }
}

// A damaged file says what is wrong with it, as long as its reading meets the damage before passing its budget;
// counting the file first changes neither the message nor which comes first.
TEST(ReadingBudget, DamageMetBeforeTheBudgetKeepsItsOwnMessage)
{
    QByteArray badDuration = tesk::gp::testing::maximalCountsScore();
    // The duration of the first beat of bar 20 of 489, past the last duration there is: far from the budget yet.
    const qsizetype barBytes = 4 + 4096 * 3;
    badDuration[badDuration.size() - (489 - 20) * barBytes + 4 + 1] = char(0x7f);
    struct Case {
        const char* name;
        QByteArray bytes;
        std::string message;
    };
    const Case cases[] = {
        {"a version 3 file with a damaged beat in bar 20", badDuration, "Invalid duration"},
        {"a version 3 file cut short in its last bar", tesk::gp::testing::maximalCountsScore().chopped(1),
         tesk::readingBudgetRefusal},
        {"an archive whose one beat names a rhythm it lacks", tesk::testing::fanOutScore(512, 4096, 7),
         "Broken GPIF Rhythms reference: 7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { tesk::gp::decode(c.bytes); }), c.message) << c.name;
}

// The same shapes, small: the refusals above come from the budget, not from the shape of the files.
TEST(ReadingBudget, SmallFilesOfTheSameShapesOpen)
{
    const Json fanOut = tesk::gp::decode(tesk::testing::fanOutScore(4, 64));
    EXPECT_EQ(fanOut["song"]["tracks"][0]["measures"].size(), 4u);
    EXPECT_EQ(fanOut["song"]["tracks"][0]["measures"][3]["voices"][0]["beats"].size(), 64u);
    const Json counts = tesk::gp::decode(tesk::gp::testing::maximalCountsScore(3, 100));
    EXPECT_EQ(counts["song"]["tracks"][0]["measures"][2]["voices"][0]["beats"].size(), 100u);
}

TEST(ReadingBudget, EveryCorpusScoreStaysWellInside)
{
    int files = 0;
    QDirIterator it(corpusFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(".md")))
            continue;
        const QByteArray bytes = tesk::gp::readScoreBytes(path);
        std::int64_t used = 0;
        try {
            used = bytesToDecode(bytes);
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()), tesk::readingBudgetRefusal) << path.toStdString();
            continue;
        }
        ++files;
        EXPECT_LT(used, tesk::readingBudgetFor(bytes.size()) / 4) << path.toStdString();
        // What the reading takes decides alone: counting the file before building it never refuses one that the
        // reading's own checks let through.
        EXPECT_EQ(readWithin(bytes, mostTakenReading(bytes)).error, "no error") << path.toStdString();
    }
    EXPECT_GT(files, 200) << "corpus at " << corpusFolder().toStdString();
}

TEST(ReadingBudget, TheGeneratedBenchmarkScoreStaysWellInside)
{
    const QByteArray bytes = tesk::gp::encodeSongBytes(tesk::gp::testing::quarterNoteSong(50000, 10));
    EXPECT_LT(bytesToDecode(bytes), tesk::readingBudgetFor(bytes.size()) / 2);
}

}
