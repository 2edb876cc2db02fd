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

// The bars (from 1) that hold each direction sign of a score.
std::map<std::string, std::vector<int>> signBars(const Json& document)
{
    std::map<std::string, std::vector<int>> bars;
    const Json& headers = document.at("song").at("measureHeaders");
    for (std::size_t bar = 0; bar < headers.size(); ++bar)
        for (const char* member : {"direction", "fromDirection"})
            if (headers[bar].at(member).is_object())
                bars[headers[bar].at(member).at("name").get<std::string>()].push_back(static_cast<int>(bar) + 1);
    return bars;
}

// A sign the score holds put on a second bar of a real score is refused before anything is written, naming the
// bars and the sign; taken off again, the score saves and reopens with each sign on its own bar.
TEST(Gp5SaveDirections, ASignOnTwoBarsIsRefusedNamingBothAndSavesOnceTakenOff)
{
    struct Added {
        int bar; // from 1
        const char* member;
        const char* name;
    };
    struct Case {
        const char* file;
        std::vector<Added> added;
        std::string message;
        int locationBar; // from 0
        std::map<std::string, std::vector<int>> kept; // signs read back once the added ones are gone, by hand
    } const cases[] = {
        // Segno on bar 3, Coda on 5, Da Capo after 7, Da Segno al Fine after 8, Fine on 10, Da Double Coda after 12
        // (each the last sign of its kind on its bar).
        {"gp/directions-symbols.gp",
         {{11, "direction", "Segno"}, {2, "fromDirection", "Da Capo"}},
         "Bars\u00A02 and 7 both hold Da Capo, and bars\u00A03 and 11 both hold Segno: a GP5 file keeps each "
         "direction on one bar only. Take each off all of its bars but one (choosing a direction again on a bar takes "
         "it off there) before saving. The existing file has not been changed.",
         6,
         {{"Segno", {3}}, {"Coda", {5}}, {"Da Capo", {7}}, {"Da Segno al Fine", {8}}, {"Fine", {10}}, {"Da Double Coda", {12}}}},
        // Fine on bar 5; bar 19 ends on Da Double Coda.
        {"gp5/Directions.gp5",
         {{19, "direction", "Fine"}},
         "Bars\u00A05 and 19 both hold Fine: a GP5 file keeps each direction on one bar only. Take it off all of them "
         "but one (choosing Fine again on a bar takes it off there) before saving. The existing file has not been "
         "changed.",
         18,
         {{"Fine", {5}}, {"Da Double Coda", {19}}}},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString source = corpusFolder() + "/" + c.file;
        const Json original = readFile(source);
        Json document = original;
        Json& headers = document.at("song").at("measureHeaders");
        for (const Added& added : c.added)
            headers.at(static_cast<std::size_t>(added.bar - 1))[added.member] =
                Json{{"$type", "DirectionSign"}, {"name", added.name}};
        const QString saved = folder.filePath("directions.gp5");
        SaveFailure location;
        try {
            saveFile(document, saved, source, &location);
            ADD_FAILURE() << "saved a sign on two bars";
        } catch (const std::exception& error) {
            EXPECT_EQ(error.what(), c.message);
            EXPECT_EQ(location, Json({{"track", -1}, {"bar", c.locationBar}, {"voice", -1}, {"beat", -1}, {"string", -1}}));
        }
        EXPECT_FALSE(QFileInfo::exists(saved));

        for (const Added& added : c.added)
            headers.at(static_cast<std::size_t>(added.bar - 1))[added.member] =
                original.at("song").at("measureHeaders").at(static_cast<std::size_t>(added.bar - 1)).at(added.member);
        ASSERT_NO_THROW(saveFile(document, saved, source, nullptr));
        const std::map<std::string, std::vector<int>> read = signBars(readFile(saved));
        for (const auto& [name, bars] : c.kept)
            EXPECT_EQ(read.count(name) ? read.at(name) : std::vector<int>(), bars) << name;
        for (const auto& [name, bars] : read)
            EXPECT_EQ(bars.size(), 1u) << name;
        QFile::remove(saved);
    }
}

}
}
