// Tempo changes an imported file places inside a beat, as gpx/full-song.gpx does in bar 94 (a whole rest carrying
// 70 on beat 4 and 60 an eighth later) and gp/beat-tempo-change.gp in bar 2: the save lists them all in one question
// and places them on beats as the user answers, dropping none, and the Mix Table dialog lists where each tempo
// stands and gives the further ones beats of their own. The saved file is read back and exported as MIDI, which
// python3-mido reads.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>

#include "formats/gp/read_score.h"
#include "formats/gp/save_integer.h"
#include "model/score.h"
#include "tests/common/corpus_folder.h"
#include "tests/window/exported_tempos.h"
#include "tests/window/event_settling.h"
#include "tests/window/quiet_window.h"
#include "view/score_page.h"

namespace {

using tesk::Json;
using tesk::testing::exportedTempos;
using tesk::testing::Tempos;

bool holds(const Tempos& tempos, long long tick, int bpm)
{
    return std::find(tempos.begin(), tempos.end(), std::make_pair(tick, bpm)) != tempos.end();
}

const Json& cursorBeat(const MainWindow& window)
{
    return window.score->document.at("song").at("tracks").at(window.scorePage->currentTrack)
        .at("measures").at(window.scorePage->cursorBar).at("voices")
        .at(window.scorePage->cursorVoice).at("beats").at(window.scorePage->cursorBeat);
}

struct BetweenBeats : ::testing::Test {
    QTemporaryDir folder;
    QStringList messages;
    QStringList questions;
    std::unique_ptr<MainWindow> window;

    void SetUp() override { window = tesk::testing::quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), messages); }

    void open(const char* relative)
    {
        const QString path = corpusFolder() + QLatin1Char('/') + QString::fromUtf8(relative);
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        window->load(path, false);
        ASSERT_TRUE(tesk::testing::pumpEventsUntil([&] { return !window->loading; }));
        ASSERT_NE(window->score, nullptr);
    }

    long long barStart(int bar) const
    {
        return window->score->document["song"]["measureHeaders"][std::size_t(bar - 1)]["start"].get<long long>();
    }

    // Saves, answering the save's question with the named button, and reads the file back.
    tesk::Score save(const QString& name, const QString& answer)
    {
        window->modalRunner.setScript([&](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->objectName(), QStringLiteral("OffBeatChangesQuestion"));
            questions << box->text();
            for (QAbstractButton* button : box->buttons())
                if (button->text() == answer)
                    button->click();
        });
        const QString target = folder.filePath(name);
        window->saveTo(target);
        EXPECT_TRUE(tesk::testing::pumpEventsUntil([&] { return !window->saving; }));
        window->modalRunner.setScript({});
        return tesk::Score(tesk::gp::readFile(target));
    }
};

// full-song.gpx holds, in bar 94 of its first track, a whole rest carrying tempo 70 on beat 4 and 60 an eighth
// later; beat-tempo-change.gp a tempo 120 528 ticks after the third beat of bar 2. Given beats of their own they
// stay where the file has them; moved to beat starts, a change is heard where the last beat before it starts (in
// full-song.gpx, where another track's beat starts on beat 4, at its time) and a further tempo inside the same beat
// still keeps its own time.
TEST_F(BetweenBeats, TheSaveListsEveryImportedTempoAtOnceAndPlacesEachWithoutDroppingAny)
{
    struct Move {
        int bar;
        long long from, to;  // ticks after the bar's start
        int bpm;
    };
    const struct {
        const char* file;
        const char* answer;
        std::vector<const char*> lines;
        std::vector<Move> moves;
    } cases[] = {
        {"gpx/full-song.gpx",
         "Give Each a Beat",
         {"- tempo 70 at bar 94, beat 4, in the beat of track 1 (Anette voice) that starts on beat 1\n",
          "- tempo 60 at bar 94, an eighth after beat 4, in the beat of track 1 (Anette voice) that starts on beat 1\n"},
         {{94, 2880, 2880, 70}, {94, 3360, 3360, 60}}},
        {"gpx/full-song.gpx", "Move to Beat Starts", {}, {{94, 2880, 2880, 70}, {94, 3360, 3360, 60}}},
        {"gp/beat-tempo-change.gp",
         "Give Each a Beat",
         {"- tempo 120 at bar 2, 11/20 of a quarter after beat 3, in the beat of track 1 (Steel Guitar) that starts on "
          "beat 3\n"},
         {{2, 2448, 2448, 120}}},
        {"gp/beat-tempo-change.gp", "Move to Beat Starts", {}, {{2, 2448, 1920, 120}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ", " + c.answer);
        questions.clear();
        open(c.file);
        const Tempos imported = exportedTempos(*window->score, folder.filePath(QStringLiteral("imported.mid")));
        Tempos expected = imported;
        for (const Move& move : c.moves) {
            const auto at = std::find(expected.begin(), expected.end(),
                                      std::make_pair(barStart(move.bar) + move.from, move.bpm));
            ASSERT_NE(at, expected.end()) << "tempo " << move.bpm << " in bar " << move.bar;
            at->first = barStart(move.bar) + move.to;
        }
        std::sort(expected.begin(), expected.end());
        const Json before = window->score->document["song"];

        const tesk::Score reread = save(QStringLiteral("saved.gp5"), QString::fromUtf8(c.answer));
        ASSERT_EQ(questions.size(), 1);
        EXPECT_TRUE(questions[0].startsWith(QStringLiteral("This score holds %1 tempo change").arg(c.moves.size())))
            << questions[0].toStdString();
        for (const char* line : c.lines)
            EXPECT_TRUE(questions[0].contains(QString::fromUtf8(line))) << questions[0].toStdString();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(exportedTempos(reread, folder.filePath(QStringLiteral("reread.mid"))), expected);
        EXPECT_EQ(exportedTempos(*window->score, folder.filePath(QStringLiteral("placed.mid"))), expected);

        window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
        EXPECT_EQ(window->score->document["song"], before) << "placing them was one undo step";
    }
}

TEST_F(BetweenBeats, TheMixTableMovesTheFirstTempoToItsBeatAndGivesTheNextABeatOfItsOwn)
{
    open("gpx/full-song.gpx");
    window->selectTrack(0);
    window->scorePage->cursorBar = 93;
    window->scorePage->cursorVoice = 0;
    window->scorePage->cursorBeat = 0;
    const Json imported = cursorBeat(*window);

    // The user reads the line, presses OK, declines the question and cancels; then opens the dialog again, presses
    // OK and agrees.
    QStringList seen;
    bool agree = false;
    window->modalRunner.setScript([&](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            seen << box->text();
            box->button(agree ? QMessageBox::Yes : QMessageBox::No)->click();
            return;
        }
        auto* line = dialog.findChild<QLabel*>(QStringLiteral("MixBetweenBeats"));
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->isVisibleTo(&dialog));
        seen << line->text();
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        buttons->button(QDialogButtonBox::Ok)->click();
        if (agree) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            return;
        }
        EXPECT_NE(dialog.result(), QDialog::Accepted) << "declining keeps the dialog open";
        buttons->button(QDialogButtonBox::Cancel)->click();
    });
    // The user double-clicks the mix-table mark of the selected beat.
    ASSERT_TRUE(window->scorePage->onMixTableActivated);
    const auto openMixTable = [&] {
        window->scorePage->onMixTableActivated(window->scorePage->currentTrack, window->scorePage->cursorBar,
                                               window->scorePage->cursorVoice, window->scorePage->cursorBeat);
    };
    openMixTable();
    EXPECT_EQ(cursorBeat(*window), imported) << "declining and Cancel keep both tempos where the file put them";
    agree = true;
    openMixTable();
    window->modalRunner.setScript({});
    ASSERT_EQ(seen.size(), 4) << seen.join(QLatin1Char('\n')).toStdString() << messages.join(QLatin1Char('\n')).toStdString();
    // Bar 94 holds one beat from its start; the file puts the tempo 70 on beat 4 and 60 an eighth later.
    EXPECT_EQ(seen[0].toStdString(), "Inside this beat: tempo 70 on beat 4 and tempo 60 an eighth after beat 4. "
                                     "A beat holds one tempo change, at its start, beat 1: OK keeps the first there and "
                                     "gives each of the others a beat of its own at its time where one can start there "
                                     "without changing how a note sounds, else keeps it inside this beat.");
    EXPECT_EQ(seen[1].toStdString(), "Move the tempo change to 70 from beat 4 to the start of this beat, beat 1, and give "
                                     "the tempo change to 60 an eighth after beat 4 a beat of its own at its "
                                     "time where one can start there without changing how a note sounds?");
    EXPECT_EQ(seen[2], seen[0]);
    EXPECT_EQ(seen[3], seen[1]);

    const Json& change = cursorBeat(*window).at("effect").at("mixTableChange");
    EXPECT_FALSE(change.contains("_gpifOffset"));
    EXPECT_FALSE(change.contains("_gpifLaterTempos"));
    EXPECT_EQ(tesk::gp::modelInteger(change.at("tempo").at("value")), 70);
    const Tempos edited = exportedTempos(*window->score, folder.filePath(QStringLiteral("edited.mid")));
    EXPECT_TRUE(holds(edited, barStart(94), 70));
    EXPECT_TRUE(holds(edited, barStart(94) + 3360, 60)) << "the second tempo keeps its time";

    const tesk::Score reread = save(QStringLiteral("full-song.gp5"), QString());
    EXPECT_TRUE(questions.isEmpty()) << "nothing is left between beats";
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(exportedTempos(reread, folder.filePath(QStringLiteral("reread.mid"))), edited);
}

}
