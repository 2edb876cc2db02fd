// Saving as ".gp5" a score that a .gp5 file holds otherwise than the window shows it: the save says which tracks
// will be written otherwise once the file is reopened, and that stays readable in the status bar; tracks the user
// put on one channel keep their own effect channels, saved and reopened as they were set.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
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

void click(QWidget* widget)
{
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

// Version 7 scores saved as .gp5: an instrument in E written a major third below its sound, and a piano written at
// its sound whose grand staff was put on one staff when it opened. The status line says the file is saved and what
// becomes of the track; the panel keeps the note readable beside those of the opening, and a click shows them all.
// Saved again, the file still lacks it and the save says so again, counted once. A score that needs no such note,
// saved next, says only that it is saved.
TEST_F(SavingNotices, ASaveNamesTheTracksAGp5FileWritesOtherwiseAndOnlyThen)
{
    const struct {
        const char* file;
        const char* notice;
        const char* panel;
        const char* box;  // the box's title and the notes of the opening before the save's
    } cases[] = {
        {"gp/e.gp",
         "Track 1 (\"E\") is written a major third below its sound. A .gp5 file has no place for that: reopened, it "
         "will be written an octave above its sound in the concert key, as a guitar is. Its pitches and tablature "
         "are kept.",
         "1 note on saving", "Notes on saving: "},
        {"gp/grand-staff.gp",
         "Track 1 (\"E-Piano\") is written at its sound. A .gp5 file has no place for that: reopened, it will be "
         "written an octave above its sound, as a guitar is. Its pitches and tablature are kept.",
         "1 note on opening, 1 on saving",
         "Notes on opening and saving: The staves of track \"E-Piano\" are shown on one staff, in the clef of its "
         "first staff.\n\n"},
    };
    auto window = makeWindow();
    auto* panel = window->statusBar()->findChild<QLabel*>(QStringLiteral("StatusImportNotices"));
    ASSERT_NE(panel, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString notice = QString::fromUtf8(c.notice);
        ASSERT_TRUE(openCopy(*window, QString::fromUtf8(c.file))) << "corpus file not found; set TESK_CORPUS";
        saveAs(*window, QStringLiteral("saved.gp5"));
        ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        EXPECT_EQ(window->statusBar()->currentMessage(), savedText(QStringLiteral("saved.gp5")) + ". " + notice);
        EXPECT_TRUE(panel->isVisibleTo(window.get()));
        EXPECT_EQ(panel->text(), QString::fromUtf8(c.panel));
        click(panel);
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.box) + notice});
        messages.clear();

        saveAs(*window, QStringLiteral("saved again.gp5"));
        EXPECT_EQ(window->statusBar()->currentMessage(), savedText(QStringLiteral("saved again.gp5")) + ". " + notice);
        EXPECT_EQ(panel->text(), QString::fromUtf8(c.panel));
        QFile::remove(folder.filePath(QStringLiteral("saved.gp5")));
        QFile::remove(folder.filePath(QStringLiteral("saved again.gp5")));
    }

    ASSERT_TRUE(openCopy(*window, QStringLiteral("gp5/canon.gp5")));
    EXPECT_FALSE(panel->isVisibleTo(window.get()));
    saveAs(*window, QStringLiteral("canon saved.gp5"));
    EXPECT_EQ(window->statusBar()->currentMessage(), savedText(QStringLiteral("canon saved.gp5")));
    EXPECT_FALSE(panel->isVisibleTo(window.get()));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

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
