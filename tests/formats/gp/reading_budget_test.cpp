// Reading a score counts what it builds against what its file's size allows: crafted files that would
// build far more are refused with one sentence, real ones stay well inside.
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

namespace {

using tesk::Json;

std::int64_t bytesToDecode(const QByteArray& bytes)
{
    const std::int64_t before = tesk::json::threadBlockBytes();
    const Json document = tesk::gp::decode(bytes);
    return tesk::json::threadBlockBytes() - before;
}

TEST(ReadingBudget, CraftedFilesAreRefusedWithTheBudgetSentence)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"one voice of 4,096 beats in 512 master bars", tesk::testing::fanOutScore(512)},
        // Fewer bars than the format allows keep the test small; the benchmark reads the whole file.
        {"a version 3 file of half a million note-less beats", tesk::gp::testing::maximalCountsScore(120)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { tesk::gp::decode(c.bytes); }), tesk::readingBudgetRefusal) << c.name;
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
    }
    EXPECT_GT(files, 200) << "corpus at " << corpusFolder().toStdString();
}

TEST(ReadingBudget, TheGeneratedBenchmarkScoreStaysWellInside)
{
    const QByteArray bytes = tesk::gp::encodeSongBytes(tesk::gp::testing::quarterNoteSong(50000, 10));
    EXPECT_LT(bytesToDecode(bytes), tesk::readingBudgetFor(bytes.size()) / 2);
}

}
