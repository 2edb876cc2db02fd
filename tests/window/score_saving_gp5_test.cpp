// Saving as ".gp5" a score whose mixer the window set up: tracks the user put on one channel keep their own effect
// channels, saved and reopened as they were set.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>
#include <string>

#include "formats/gp/read_score.h"
#include "model/score.h"
#include "tests/common/corpus_folder.h"
#include "tests/window/event_settling.h"
#include "tests/window/quiet_window.h"
#include "window/main_window.h"
#include "window/tracks/track_list.h"

namespace {

using tesk::Json;

struct SavingNotices : ::testing::Test {
    QTemporaryDir folder;
    QStringList messages;
    QStringList chooserAnswers;

    std::unique_ptr<MainWindow> makeWindow()
    {
        auto window = tesk::testing::quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), messages);
        window->chooseScoreFile = [this](bool, const QString&) {
            return chooserAnswers.isEmpty() ? QString() : chooserAnswers.takeFirst();
        };
        return window;
    }

    // A scratch copy of a corpus score, opened in the window.
    bool openCopy(MainWindow& window, const QString& corpusName)
    {
        const QString copy = folder.filePath(QFileInfo(corpusName).fileName());
        if (!QFile::copy(corpusFolder() + QLatin1Char('/') + corpusName, copy))
            return false;
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        window.load(copy, false);
        return tesk::testing::pumpEventsUntil([&] { return !window.loading; }, 30000)
            && window.currentPath == QFileInfo(copy).absoluteFilePath();
    }

    // File > Save As, the dialog answered with the name; the save runs to its end.
    void saveAs(MainWindow& window, const QString& name)
    {
        chooserAnswers = QStringList{folder.filePath(name)};
        QCoreApplication::processEvents();
        QAction* action = window.actions.value(QStringLiteral("File_SaveAs"));
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        ASSERT_TRUE(tesk::testing::pumpEventsUntil([&] { return !window.saving; }, 30000));
    }

    QString savedText(const QString& name) const
    {
        return QStringLiteral("GP5 saved: ") + QDir::toNativeSeparators(QFileInfo(folder.filePath(name)).absoluteFilePath());
    }
};

// Track 3's Ch1 cell double-clicked and channel 1 chosen: the track now shares the first track's channel, and its
// sound, and keeps its own effect channel, as the first track keeps its. Save As .gp5 writes that, and the file
// reopens with the channels as they were set.
TEST_F(SavingNotices, ATrackMovedOntoTheFirstTracksChannelSavesAndReopensAsSet)
{
    const struct {
        const char* file;
        // Channels as the track list numbers them (from 1), and the General MIDI program they share, from 0.
        int firstEffectChannel;
        int thirdEffectChannel;
        int program;
    } cases[] = {
        {"gp5/canon.gp5", 2, 5, 30},          // Distortion Guitar
        {"gp4/fade-to-black.gp4", 2, 8, 25},  // Acoustic Guitar (steel)
        {"gp5/full-song.gp5", 1, 3, 73},      // Flute
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto window = makeWindow();
        ASSERT_TRUE(openCopy(*window, QString::fromLatin1(c.file))) << "corpus file not found; set TESK_CORPUS";
        window->runChannelMenu = [](QMenu& menu, const QPoint&) {
            menu.findChild<QToolButton*>(QStringLiteral("ChannelChoice1"))->click();
        };
        window->trackCellDoubleClicked(2, tesk::trackList::Channel);
        saveAs(*window, QStringLiteral("routed.gp5"));
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        EXPECT_EQ(window->statusBar()->currentMessage(), savedText(QStringLiteral("routed.gp5")));

        const Json reopened = tesk::gp::readFile(folder.filePath(QStringLiteral("routed.gp5")));
        const Json& tracks = reopened["song"]["tracks"];
        const Json& first = tracks[0]["channel"];
        const Json& third = tracks[2]["channel"];
        EXPECT_EQ(first["channel"], 0);
        EXPECT_EQ(first["effectChannel"], c.firstEffectChannel - 1);
        EXPECT_EQ(third["channel"], 0);
        EXPECT_EQ(third["effectChannel"], c.thirdEffectChannel - 1);
        EXPECT_EQ(first["instrument"], c.program);
        EXPECT_EQ(third["instrument"], c.program);
        for (std::size_t t = 0; t < tracks.size(); ++t)
            EXPECT_EQ(tracks[t]["channel"], window->score->document["song"]["tracks"][t]["channel"]) << "track " << t + 1;
        messages.clear();
        QFile::remove(folder.filePath(QStringLiteral("routed.gp5")));
    }
}

}
