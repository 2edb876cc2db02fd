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

// A text some program stored as UTF-8 reads as its writer meant it, not as Windows-1252 mojibake ("DÃ" and a
// soft hyphen for "Dí"); no text of any version 3-5 file reads as such mojibake.
TEST(ClassicCorpusText, Utf8TextsReadAsTheirWriterMeantThem)
{
    const tesk::Json song = tesk::gp::readFile(corpusFolder() + "/gp5/full-song.gp5").at("song");
    EXPECT_EQ(song.at("tab"), "Marcelo D\xC3\xAD" "az >> MrMadiso");
    // A section marker of the same file.
    EXPECT_NE(song.at("measureHeaders").dump().find("Tab made by Marcelo D\xC3\xAD" "az (MrMadiso)"), std::string::npos);

    int files = 0;
    for (const char* folder : {"gp3", "gp4", "gp5"}) {
        for (const QString& path : corpusFiles(folder)) {
            SCOPED_TRACE(path.toStdString());
            ++files;
            const std::string text = tesk::gp::readFile(path).at("song").dump();
            // "Ã" followed by a character U+0080..U+00BF: the first byte of a two-byte UTF-8 character read alone.
            for (std::size_t at = text.find("\xC3\x83"); at != std::string::npos; at = text.find("\xC3\x83", at + 1))
                EXPECT_FALSE(at + 2 < text.size() && text[at + 2] == '\xC2') << text.substr(at > 40 ? at - 40 : 0, 80);
        }
    }
    EXPECT_GT(files, 80) << "corpus at " << corpusFolder().toStdString();
}

TEST(ClassicCorpusGraceNotes, EveryVersionReadsTheGraceNotesOfOnePieceAlike)
{
    // One bar of two quarter-note A3s on the G string at fret 2, saved in three versions. Before the first a
    // thirty-second grace note at fret 3 (B flat) struck alone; before the second a sixteenth grace note at
    // fret 2 (A) sliding into it.
    struct Grace {
        int string;
        int mainFret;
        int fret;
        int duration;
        int transition;  // 0 none, 1 slide
    };
    const Grace expected[] = {{3, 2, 3, 32, 0}, {3, 2, 2, 16, 1}};
    for (const char* file : {"gp3/grace.gp3", "gp4/grace.gp4", "gp5/grace.gp5"}) {
        SCOPED_TRACE(file);
        const tesk::Score score(tesk::gp::readFile(corpusFolder() + "/" + file));
        ASSERT_EQ(score.tracks.size(), 1u);
        ASSERT_FALSE(score.tracks[0].measures.empty());
        std::vector<Grace> read;
        for (const tesk::Beat& beat : score.tracks[0].measures[0].beats)
            for (const tesk::Note& note : beat.notes)
                if (note.grace)
                    read.push_back({note.string, note.fret, note.grace->fret, note.grace->duration,
                                    note.grace->transition});
        ASSERT_EQ(read.size(), std::size(expected));
        for (std::size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].string, expected[i].string) << "grace " << i;
            EXPECT_EQ(read[i].mainFret, expected[i].mainFret) << "grace " << i;
            EXPECT_EQ(read[i].fret, expected[i].fret) << "grace " << i;
            EXPECT_EQ(read[i].duration, expected[i].duration) << "grace " << i;
            EXPECT_EQ(read[i].transition, expected[i].transition) << "grace " << i;
        }
    }
}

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
