// Damaged real files: every prefix and single flipped bytes are refused with a message or open;
// none crashes, hangs or allocates without bound (this also runs under the sanitizers).
#include "formats/gp/read_score.h"
#include "model/score.h"
#include "tests/common/corpus_folder.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cstdlib>
#include <random>

namespace {

// Decoding either succeeds (and the score builds or is refused) or fails with a message.
void decodeDamaged(const QByteArray& bytes, const std::string& what)
{
    // Two nested handlers keep the stages apart: the inner one takes a refusal by Score, the outer
    // one a failure of decode. Anything thrown that is not a std::exception escapes both and fails
    // the test.
    try {
        tesk::Json document = tesk::gp::decode(bytes);
        try {
            tesk::Score score(std::move(document));
        } catch (const std::exception& error) {
            // ASSERT leaves only this helper, so the calling loop still goes on to its next input.
            ASSERT_NE(std::string(error.what()), "") << what;
        }
    } catch (const std::exception& error) {
        ASSERT_NE(std::string(error.what()), "") << what;
    }
}

// Each parameter is a path relative to the corpus folder, and both tests run once for every listed
// file.
class DamagedCorpusFile : public ::testing::TestWithParam<const char*> {
protected:
    QByteArray load()
    {
        const QString path = corpusFolder() + "/" + GetParam();
        // A missing file gives an empty array, which the tests turn into a failure naming the file
        // and the folder searched.
        if (!QFileInfo::exists(path))
            return {};
        return tesk::gp::readScoreBytes(path);
    }
};

TEST_P(DamagedCorpusFile, EveryPrefixIsRefusedOrOpens)
{
    const QByteArray whole = load();
    ASSERT_FALSE(whole.isEmpty()) << "Corpus file " << GetParam() << " not found under " << corpusFolder().toStdString();
    // Runs from the empty prefix up to one byte short of the file; the undamaged whole is left
    // out.
    for (qsizetype n = 0; n < whole.size(); ++n)
        decodeDamaged(whole.left(n), "prefix of " + std::to_string(n) + " bytes");
}

TEST_P(DamagedCorpusFile, FlippedBytesAreRefusedOrOpen)
{
    const QByteArray whole = load();
    ASSERT_FALSE(whole.isEmpty()) << "Corpus file " << GetParam() << " not found under " << corpusFolder().toStdString();
    // The fixed seed repeats the same damage on each run with the same standard library, so a
    // failing round can be reproduced.
    std::mt19937 random(20261212);
    // Both bounds are inclusive, hence size minus one; the check above keeps an empty file from
    // making the range 0 to -1.
    std::uniform_int_distribution<qsizetype> position(0, whole.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    for (int round = 0; round < 1000; ++round) {
        QByteArray damaged = whole;
        const qsizetype at = position(random);
        // Rounds 0, 3, 6 and so on invert all eight bits, which always changes the byte: 0x05
        // becomes 0xFA. The other rounds draw a value that can equal the old one, leaving the file
        // intact.
        damaged[at] = char(round % 3 == 0 ? ~damaged[at] : value(random));
        decodeDamaged(damaged, "byte " + std::to_string(at) + " changed in round " + std::to_string(round));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedCorpusFile,
                         ::testing::Values("gp3/effects.gp3", "gp4/effects.gp4", "gp5/Strokes.gp5", "gp5/chords.gp5",
                                           "gp5/Wah.gp5"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // GoogleTest accepts only letters, digits and underscores in
                             // parameter names, so gp5/Wah.gp5 runs as gp5_Wah_gp5.
                             std::string name = info.param;
                             for (char& c : name) {
                                 // The cast matters because isalnum is undefined for negative
                                 // values, which a plain char can hold.
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

}
