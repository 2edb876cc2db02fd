// Every real-world version 3, 4 and 5 file saves as a new ".gp5" file that verifies and reopens as
// the same song, unless the pre-save checks refuse it with their message and location.
#include "formats/gp/gp5_save.h"

#include "formats/gp/read_score.h"
#include "formats/gp/save_normalized_song.h"
#include "tests/common/corpus_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace tesk::gp {
namespace {

// A refusal of the checks that run before anything is encoded: a note refusal carries its location,
// the track-wide ones carry their own sentences.
bool isPresaveRefusal(const std::string& message, const SaveFailure& location)
{
    if (location.contains("track") && !location.contains("message"))
        return true;
    return message.rfind("GP5 supports at most seven strings per track.", 0) == 0
        || message.rfind("An imported Mix Table event occurs between beats", 0) == 0;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class Gp5SaveCorpus : public ::testing::TestWithParam<const char*> {};

TEST_P(Gp5SaveCorpus, EveryFileSavesVerifiedAndReopensAsTheSameSong)
{
    const QDir dir(corpusFolder() + "/" + GetParam());
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
    if (files.isEmpty())
        GTEST_SKIP() << "No corpus files in " << dir.path().toStdString();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    int refused = 0;
    for (const QFileInfo& info : files) {
        const std::string name = info.fileName().toStdString();
        SCOPED_TRACE(name);
        const Json document = readFile(info.filePath());

        const QString fresh = folder.filePath("fresh.gp5");
        QFile::remove(fresh);
        SaveFailure location;
        try {
            const SaveReport report = saveFile(document, fresh, {}, &location);
            EXPECT_EQ(report.at("method"), "native-gp5-writer");
            EXPECT_TRUE(sameNormalizedSong(readFile(fresh).at("song"), document.at("song")));
        } catch (const std::exception& error) {
            if (!isPresaveRefusal(error.what(), location)) {
                ADD_FAILURE() << error.what();
                continue;
            }
            ++refused;
            std::cout << "[ refused  ] " << GetParam() << "/" << name << ": " << error.what() << " " << location.dump() << "\n";
            EXPECT_FALSE(QFileInfo::exists(fresh));
            continue;
        }

        // Unchanged, the same score keeps its source bytes under a new name.
        const QString copy = folder.filePath("copy.gp5");
        const SaveReport report = saveFile(document, copy, info.filePath(), nullptr);
        EXPECT_EQ(report.at("method"), "original-bytes");
        EXPECT_EQ(report.at("sha256"), document.at("sourceSha256"));
        EXPECT_EQ(report.at("version"), document.at("song").at("versionTuple"));
        EXPECT_EQ(contents(copy), contents(info.filePath()));
    }
    std::cout << "[ summary  ] " << GetParam() << ": " << files.size() << " files, " << refused
              << " refused by the pre-save checks\n";
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Hidden | QDir::Files).size() <= 2) << "no temporary files are left";
}

INSTANTIATE_TEST_SUITE_P(Versions, Gp5SaveCorpus, ::testing::Values("gp3", "gp4", "gp5"));

}
}
