// Every real-world version 3, 4 and 5 file saves as a new ".gp5" file that verifies, reopens as the same
// song and holds only record forms that real version 5 files hold, unless a check before anything is
// written refuses it with the place to change.
#include "formats/gp/gp5_save.h"

#include "formats/gp/read_score.h"
#include "formats/gp/save_normalized_song.h"
#include "tests/common/corpus_folder.h"
#include "tests/formats/gp/real_gp5_forms.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace tesk::gp {
namespace {

// A refusal made before anything is written names its place: the sentence starts with the track, and the
// location object holds the track (and the beat and string of a note), never a read-back mismatch.
bool isLocatedRefusal(const std::string& message, const SaveFailure& location)
{
    return message.rfind("Track ", 0) == 0 && location.value("track", -1) >= 0 && !location.contains("message");
}

// The files GP5 cannot hold as they are, and the words of their refusal: none of the corpus since a version 3
// artificial harmonic is stored as the octave it sounds and a version 4 dead grace note of fret -1 with fret 0.
const std::map<std::string, std::string>& refusedClassicFiles()
{
    static const std::map<std::string, std::string> refusals;
    return refusals;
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
    ASSERT_FALSE(files.isEmpty()) << "No corpus files in " << dir.path().toStdString() << "; set TESK_CORPUS";
    const bool versionFive = std::string(GetParam()) == "gp5";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    int refused = 0;
    for (const QFileInfo& info : files) {
        const std::string name = info.fileName().toStdString();
        SCOPED_TRACE(name);
        const auto expectedRefusalOfFile = refusedClassicFiles().find(std::string(GetParam()) + "/" + name);
        const Json document = readFile(info.filePath());

        const QString fresh = folder.filePath("fresh.gp5");
        QFile::remove(fresh);
        SaveFailure location;
        try {
            const SaveReport report = saveFile(document, fresh, {}, &location);
            EXPECT_TRUE(expectedRefusalOfFile == refusedClassicFiles().end()) << "saved although refused before";
            EXPECT_EQ(report.at("method"), "native-gp5-writer");
            EXPECT_TRUE(sameNormalizedSong(readFile(fresh).at("song"), document.at("song")));
            EXPECT_EQ(structure::formsUnlikeRealFiles(structure::walkGp5(contents(fresh))), "");
        } catch (const std::exception& error) {
            if (!isLocatedRefusal(error.what(), location)) {
                ADD_FAILURE() << error.what();
                continue;
            }
            ++refused;
            EXPECT_TRUE(expectedRefusalOfFile != refusedClassicFiles().end()
                        && std::string(error.what()).find(expectedRefusalOfFile->second) != std::string::npos)
                << error.what();
            std::cout << "[ refused  ] " << GetParam() << "/" << name << ": " << error.what() << " " << location.dump() << "\n";
            EXPECT_FALSE(QFileInfo::exists(fresh));
            continue;
        }

        // Unchanged, a version 5 score keeps its source bytes under a new name; an older file is written
        // afresh, since a ".gp5" file holds version 5.
        const QString copy = folder.filePath("copy.gp5");
        QFile::remove(copy);
        const SaveReport report = saveFile(document, copy, info.filePath(), nullptr);
        if (versionFive) {
            EXPECT_EQ(report.at("method"), "original-bytes");
            EXPECT_EQ(report.at("sha256"), document.at("sourceSha256"));
            EXPECT_EQ(report.at("version"), document.at("song").at("versionTuple"));
            EXPECT_EQ(contents(copy), contents(info.filePath()));
        } else {
            EXPECT_EQ(report.at("method"), "native-gp5-writer");
            EXPECT_EQ(report.at("version"), Json::array({5, 1, 0}));
            EXPECT_EQ(contents(copy), contents(fresh));
        }
    }
    std::cout << "[ summary  ] " << GetParam() << ": " << files.size() << " files, " << refused
              << " refused before anything was written\n";
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Hidden | QDir::Files).size() <= 2) << "no temporary files are left";
}

INSTANTIATE_TEST_SUITE_P(Versions, Gp5SaveCorpus, ::testing::Values("gp3", "gp4", "gp5"));

}
}
