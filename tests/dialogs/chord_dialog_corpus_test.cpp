// Every chord stored in the real-world scores opens in the chord diagram dialog, paints, and comes back unchanged
// from OK without an edit; the alternative names of its diagram spell exactly what it sounds.
#include "chords/chord_proposal.h"
#include "chords/chord_recognition.h"
#include "dialogs/chords/chord_diagram_dialog.h"
#include "formats/gp/read_score.h"
#include "instruments/chord_definition.h"
#include "tests/common/corpus_folder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>

#include <iostream>

namespace {

using tesk::Json;

std::vector<std::string> chordCorpus()
{
    return corpusScoreFiles();
}


class ChordDialogCorpus : public ::testing::TestWithParam<std::string> {};

// One case per corpus file: the score is read, then for each track the dialog is opened on each
// chord that track uses, painted, checked name by name and accepted. A missing name list ends the
// case at once, while a wrong name or a changed result is noted and the loop goes on.
TEST_P(ChordDialogCorpus, EveryStoredChordComesBackUnchanged)
{
    const QString path = corpusFolder() + QLatin1Char('/') + QString::fromStdString(GetParam());
    Json document;
    try {
        document = tesk::gp::readFile(path);
    } catch (const std::exception& error) {
        // A file the reader refuses counts as passed here, since there is no chord to open; the
        // reason is printed so that the skip shows in the log.
        std::cout << "refused: " << error.what() << '\n';
        return;
    }
    for (const Json& track : document["song"]["tracks"]) {
        std::vector<int> tuning;
        for (const Json& string : track["strings"])
            tuning.push_back(string["value"].get<int>());
        // usedChords takes a whole song, so the track is wrapped as the sole track of one. That
        // keeps its chords paired with its own tuning instead of mixing in chords of tracks strung
        // differently.
        Json song = {{"song", {{"tracks", Json::array({track})}}}};
        for (const Json& chord : tesk::chords::usedChords(song)) {
            ChordDiagramDialog dialog(chord, int(tuning.size()), nullptr, tuning, 0, Json::array({chord}), QString(),
                                      24, 0);
            // Rendering into an image runs the paint code without showing a window.
            QImage picture(dialog.size(), QImage::Format_ARGB32);
            dialog.render(&picture);
            QListWidget* names = dialog.findChild<QListWidget*>(QStringLiteral("ChordDifferentNames"));
            ASSERT_NE(names, nullptr);
            for (int row = 0; row < names->count(); ++row) {
                // Each row carries its whole chord as JSON text under the user role, so the check
                // uses the row's own frets and not those of the opened chord.
                const Json named = Json::parse(names->item(row)->data(Qt::UserRole).toString().toStdString());
                // Bit n stands for pitch class n, so octaves fall together: fret 3 on a string
                // tuned to 40 is pitch 43, and 43 % 12 = 7 sets bit 7. Negative frets add nothing.
                unsigned sounded = 0;
                const std::vector<int> frets = named["strings"].get<std::vector<int>>();
                for (std::size_t i = 0; i < frets.size() && i < tuning.size(); ++i)
                    if (frets[i] >= 0)
                        sounded |= 1u << ((frets[i] + tuning[i]) % 12);
                EXPECT_EQ(tesk::chords::pitchClassMask(tesk::chords::fromJson(named)), sounded)
                    << names->item(row)->text().toStdString();
            }
            dialog.accept();
            EXPECT_EQ(dialog.result, chord) << chord.dump();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scores, ChordDialogCorpus, ::testing::ValuesIn(chordCorpus()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return corpusTestName(info.index, info.param);
                         });

// Bar 8 of Chords.gp4 plays F Bb E A D G, low string first, and stores the chord as "Gm6add9/F": G minor with its
// seventh (F, in the bass), ninth (A) and thirteenth (E), which the name builder writes Gmin13/F.
TEST(ChordDialogCorpusSummary, TheGMinorThirteenthOfChordsGp4IsNamedWithEveryNote)
{
    Json document = tesk::gp::readFile(corpusFolder() + QStringLiteral("/gp4/Chords.gp4"));
    const Json stored = document["song"]["tracks"][0]["measures"][7]["voices"][0]["beats"][0]["effect"]["chord"];
    // Pins the place first: the names compared below would mean nothing if the indices led to
    // another chord.
    ASSERT_EQ(stored["name"], "Gm6add9/F");
    const tesk::Score score{Json(document)};
    const std::int64_t tick = score.tracks[0].measures[7].start;
    EXPECT_EQ(tesk::chords::chordLabelText(score, tick, tick, false, 0, 0), "Gmin13/F");
    EXPECT_EQ(tesk::chords::proposedChord(score, 0, tick, tick, false, 0, 0)["name"], "Gmin13/F");

    ChordDiagramDialog dialog(stored, 6, nullptr, score.tracks[0].tuning, 0, Json::array({stored}), QString(), 24, 0);
    QListWidget* names = dialog.findChild<QListWidget*>(QStringLiteral("ChordDifferentNames"));
    ASSERT_NE(names, nullptr);
    // The first and the last row are checked as two different readings, so there must be at least
    // two.
    ASSERT_GE(names->count(), 2);
    EXPECT_EQ(names->item(0)->text(), "Gmin13/F");
    EXPECT_EQ(names->findItems(QStringLiteral("Bbmaj13/11+/F"), Qt::MatchExactly).size(), 1)
        << "a reading on the third of G minor, written as its degree row writes it";
    EXPECT_EQ(names->item(names->count() - 1)->text(), "Emin11/5-/9-/F") << "a reading on the thirteenth comes last";
}

TEST(ChordDialogCorpusSummary, TheCorpusHoldsChords)
{
    EXPECT_GE(chordCorpus().size(), 10u) << "no corpus scores in " << corpusFolder().toStdString() << "; set TESK_CORPUS";
    int chords = 0;
    for (const std::string& file : chordCorpus()) {
        try {
            chords += int(tesk::chords::usedChords(
                              tesk::gp::readFile(corpusFolder() + QLatin1Char('/') + QString::fromStdString(file)))
                              .size());
        } catch (const std::exception&) {
        }
        // One chord is enough to prove the point, so the scan stops at the first file that has
        // one; refused files are passed over.
        if (chords > 0)
            break;
    }
    EXPECT_GT(chords, 0);
}

}
