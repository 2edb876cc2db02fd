// Every real-world version 3, 4 and 5 file of the corpus opens and builds a valid score, and the
// version 5 files survive a write and read through the codec unchanged.
#include "formats/gp/read_score.h"
#include "formats/gp/song_codec.h"
#include "model/score.h"
#include "tests/common/corpus_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<QString> corpusFiles(const char* sub)
{
    std::vector<QString> files;
    const QDir dir(corpusFolder() + "/" + sub);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name))
        files.push_back(info.filePath());
    return files;
}

class ClassicCorpus : public ::testing::TestWithParam<const char*> {};

TEST_P(ClassicCorpus, EveryFileOpensIntoAValidScore)
{
    const std::vector<QString> files = corpusFiles(GetParam());
    ASSERT_FALSE(files.empty()) << "No corpus files in " << (corpusFolder() + "/" + GetParam()).toStdString();
    std::vector<std::string> failures;
    for (const QString& path : files) {
        try {
            tesk::Json document = tesk::gp::readFile(path);
            tesk::Score score(std::move(document));
        } catch (const std::exception& error) {
            failures.push_back(QFileInfo(path).fileName().toStdString() + ": " + error.what());
        }
    }
    for (const std::string& failure : failures)
        ADD_FAILURE() << failure;
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << files.size() << " files failed";
}

INSTANTIATE_TEST_SUITE_P(Versions, ClassicCorpus, ::testing::Values("gp3", "gp4", "gp5"));

TEST(ClassicCorpusRoundTrip, VersionFiveFilesReadBackTheSongTheyWereWrittenFrom)
{
    const std::vector<QString> files = corpusFiles("gp5");
    ASSERT_FALSE(files.empty()) << "No version 5 corpus files in " << corpusFolder().toStdString();
    for (const QString& path : files) {
        SCOPED_TRACE(QFileInfo(path).fileName().toStdString());
        try {
            const tesk::Json first = tesk::gp::readFile(path);
            const QByteArray written = tesk::gp::encodeSongBytes(first.at("song"));
            const tesk::Json second = tesk::gp::decode(written);
            EXPECT_EQ(second.at("song"), first.at("song"));
            EXPECT_EQ(second.at("sourceVersion"), first.at("sourceVersion"));
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

}
