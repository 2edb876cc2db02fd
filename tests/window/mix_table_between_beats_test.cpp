// Tempo changes an imported file places inside one beat, as gpx/full-song.gpx does in bar 94: the save refuses
// them and goes there, the Mix Table dialog lists where each tempo stands and asks before it moves or drops any,
// and after that the score saves.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include "formats/gp/save_integer.h"
#include "model/score.h"
#include "tests/common/corpus_folder.h"
#include "tests/window/quiet_window.h"
#include "view/score_page.h"

namespace {

bool waitWhile(const bool& busy)
{
    const QDeadlineTimer deadline(30000);
    while (busy && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !busy;
}

const tesk::Json& cursorChange(const MainWindow& window)
{
    const tesk::Json& beat = window.score->document.at("song").at("tracks").at(window.scorePage->currentTrack)
                                 .at("measures").at(window.scorePage->cursorBar).at("voices")
                                 .at(window.scorePage->cursorVoice).at("beats").at(window.scorePage->cursorBeat);
    return beat.at("effect").at("mixTableChange");
}

TEST(MixTableBetweenBeats, TheDialogListsEveryImportedTempoOfTheBeatAndAsksBeforeMovingOrDroppingAny)
{
    const QString path = corpusFolder() + QStringLiteral("/gpx/full-song.gpx");
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    QTemporaryDir folder;
    QStringList messages;
    auto window = tesk::testing::quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), messages);
    bool goThere = true;
    QString refusal;
    window->askSaveFailure = [&](const QString& message, const QString&, tesk::scoreFiles::SaveFailureOffer offer) {
        refusal = message;
        return offer == tesk::scoreFiles::SaveFailureOffer::GoToLocation && goThere;
    };
    window->load(path, false);
    ASSERT_TRUE(waitWhile(window->loading));
    ASSERT_NE(window->score, nullptr);

    const QString target = folder.filePath(QStringLiteral("full-song.gp5"));
    window->saveTo(target);
    ASSERT_TRUE(waitWhile(window->saving));
    ASSERT_TRUE(refusal.contains(QStringLiteral("bar 94"))) << refusal.toStdString();
    ASSERT_EQ(window->scorePage->cursorBar, 93);
    const tesk::Json imported = cursorChange(*window);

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
    EXPECT_EQ(cursorChange(*window), imported) << "declining and Cancel keep both tempos where the file put them";
    agree = true;
    openMixTable();
    window->modalRunner.setScript({});
    ASSERT_EQ(seen.size(), 4) << seen.join(QLatin1Char('\n')).toStdString() << messages.join(QLatin1Char('\n')).toStdString();
    // Bar 94 holds one beat from its start; the file puts the tempo 70 at 3/4 of the bar and 60 at 7/8.
    EXPECT_EQ(seen[0].toStdString(), "Imported inside this beat: tempo 70 at 3/4 of the bar and tempo 60 at 7/8 of the "
                                     "bar. A beat holds one tempo change, at its start, the start of the bar: OK keeps "
                                     "the first there and drops the others.");
    EXPECT_EQ(seen[1].toStdString(), "Move the tempo change to 70 from 3/4 of the bar to the start of this beat, the "
                                     "start of the bar, and drop the tempo change to 60 imported at 7/8 of the bar?");
    EXPECT_EQ(seen[2], seen[0]);
    EXPECT_EQ(seen[3], seen[1]);

    const tesk::Json& change = cursorChange(*window);
    EXPECT_FALSE(change.contains("_gpifOffset"));
    EXPECT_FALSE(change.contains("_gpifLaterTempos"));
    EXPECT_EQ(tesk::gp::modelInteger(change.at("tempo").at("value")), 70);
    refusal.clear();
    goThere = false;
    window->saveTo(target);
    ASSERT_TRUE(waitWhile(window->saving));
    EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    EXPECT_TRUE(QFile::exists(target));
}

}
