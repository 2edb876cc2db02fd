// A tempo change an imported file places between two beats, as gpx/full-song.gpx does in bar 94: the save
// refuses it and goes there, the Mix Table dialog says where the tempo stands and asks before it moves the tempo
// to its beat, and after that the score saves.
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

TEST(MixTableBetweenBeats, TheDialogSaysWhereTheImportedTempoStandsAndAsksBeforeMovingIt)
{
    const QString path = corpusFolder() + QStringLiteral("/gpx/full-song.gpx");
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    QTemporaryDir folder;
    QStringList messages;
    auto window = tesk::testing::quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), messages);
    bool goThere = true;
    QString refusal;
    window->askSaveFailure = [&](const QString& message, const QString&, bool offer) {
        refusal = message;
        return offer && goThere;
    };
    window->load(path, false);
    ASSERT_TRUE(waitWhile(window->loading));
    ASSERT_NE(window->score, nullptr);

    const QString target = folder.filePath(QStringLiteral("full-song.gp5"));
    window->saveTo(target);
    ASSERT_TRUE(waitWhile(window->saving));
    ASSERT_TRUE(refusal.contains(QStringLiteral("bar 94"))) << refusal.toStdString();
    ASSERT_EQ(window->scorePage->cursorBar, 93);
    ASSERT_EQ(tesk::gp::modelInteger(cursorChange(*window).at("tempo").at("value")), 60);

    // The user reads the line, presses OK, declines the question, then presses OK again and agrees.
    QStringList seen;
    int questions = 0;
    window->modalRunner.setScript([&](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            seen << box->text();
            box->button(++questions == 1 ? QMessageBox::No : QMessageBox::Yes)->click();
            return;
        }
        auto* line = dialog.findChild<QLabel*>(QStringLiteral("MixBetweenBeats"));
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->isVisibleTo(&dialog));
        seen << line->text();
        QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        ok->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << "declining keeps the dialog open";
        ok->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    // The user double-clicks the mix-table mark of the selected beat.
    ASSERT_TRUE(window->scorePage->onMixTableActivated);
    window->scorePage->onMixTableActivated(window->scorePage->currentTrack, window->scorePage->cursorBar,
                                           window->scorePage->cursorVoice, window->scorePage->cursorBeat);
    window->modalRunner.setScript({});
    ASSERT_EQ(seen.size(), 3) << seen.join(QLatin1Char('\n')).toStdString() << messages.join(QLatin1Char('\n')).toStdString();
    // Bar 94 holds one beat from its start; the file puts the tempo 60 at 7/8 of the bar.
    EXPECT_EQ(seen[0].toStdString(), "Imported between beats: tempo 60 at 7/8 of the bar. A beat holds its change at "
                                     "its start, the start of the bar: OK moves the tempo there.");
    EXPECT_EQ(seen[1].toStdString(), "Move the tempo change to 60 from 7/8 of the bar to the start of this beat, "
                                     "the start of the bar?");
    EXPECT_EQ(seen[2], seen[1]);

    const tesk::Json& change = cursorChange(*window);
    EXPECT_FALSE(change.contains("_gpifOffset"));
    EXPECT_EQ(tesk::gp::modelInteger(change.at("tempo").at("value")), 60);
    refusal.clear();
    goThere = false;
    window->saveTo(target);
    ASSERT_TRUE(waitWhile(window->saving));
    EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    EXPECT_TRUE(QFile::exists(target));
}

}
