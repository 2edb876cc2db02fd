/*
 * Drives the track table, mixer controls and status bar of a real MainWindow that holds a
 * three-track score. Tests act through sliders, toggles and emitted clicks, or call the window
 * directly, then compare three places that must agree: the score's JSON document, the undo stack
 * and the widgets on screen. The fixture builds a new window and score for each test. Cursor
 * fields are plain data, so a test that moves the cursor has to call onCursorMoved() before it
 * reads the result.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QSlider>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

#include "tests/playback/test_score.h"
#include "tests/window/test_window.h"
#include "view/score_page.h"
#include "window/status/information_panel.h"
#include "window/main_window.h"
#include "window/tracks/mixer_toggle.h"
#include "window/tracks/track_list.h"

namespace {

using tesk::Json;
using tesk::testing::TestScore;

// Three tracks of two bars: the first two share channel 1 on port 1, the third plays alone on channel 5. Track 1
// holds a full first bar and a half-full second bar.
std::shared_ptr<tesk::Score> mixerScore()
{
    TestScore builder(3, 2);
    // Lead uses stored channels 0 and 1, Rhythm 1 and 2. The common channel 1 links their volumes,
    // while Bass on 5 and 6 stays independent.
    const struct {
        const char* name;
        int channel;
        int effect;
        bool solo;
        bool mute;
        int volume;
        int balance;
        int color;
    } tracks[] = {
        {"Lead", 0, 1, false, false, 104, 64, 200},
        {"Rhythm", 1, 2, true, false, 127, 0, 100},
        {"Bass", 5, 6, false, true, 0, 127, 50},
    };
    for (int t = 0; t < 3; ++t) {
        Json& track = builder.song()["tracks"][t];
        track["name"] = tracks[t].name;
        track["isSolo"] = tracks[t].solo;
        track["isMute"] = tracks[t].mute;
        track["color"]["r"] = tracks[t].color;
        builder.channel(t)["channel"] = tracks[t].channel;
        builder.channel(t)["effectChannel"] = tracks[t].effect;
        builder.channel(t)["volume"] = tracks[t].volume;
        builder.channel(t)["balance"] = tracks[t].balance;
    }
    builder.channel(0)["instrument"] = 30;
    builder.channel(1)["instrument"] = 30;
    builder.channel(2)["instrument"] = 33;
    // The second bar gets two of its four beats, which the status bar test relies on. Both calls
    // must come before the mix change below, because back() picks the last beat present at that
    // moment.
    builder.beats(0, 0, 0, 4, 4).beats(0, 1, 0, 4, 2);
    // The lead changes to program 33 at the start of its second bar.
    TestScore::setMixChange(builder.song()["tracks"][0]["measures"][1]["voices"][0]["beats"].back(),
                            TestScore::mixChange({{"instrument", TestScore::mixItem(33)}}));
    return std::make_shared<tesk::Score>(builder.build());
}

struct TrackMixerFixture : ::testing::Test {
    // Declared before the window so that it is destroyed after it: the directory exists for as
    // long as the window does.
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;

    void SetUp() override
    {
        window = tesk::testing::testWindow(folder);
        // Set before the score is installed, so a warning raised during installation also fails
        // the test, with its text in the report.
        window->showWarning = [](const QString& title, const QString& text) {
            ADD_FAILURE() << title.toStdString() << ": " << text.toStdString();
        };
        window->installScore(mixerScore(), true);
    }

    // The live control of that name: cells replaced by an installation linger until deleted later.
    template <class Widget>
    Widget* child(const QString& name) const
    {
        // Goes through the cell widgets instead of searching the whole table, which would also
        // find the lingering controls. Both loops stop at the first match. A miss is recorded as a
        // failure but still returns null, so a caller that must not go on needs its own ASSERT.
        Widget* widget = nullptr;
        for (int row = 0; row < window->trackTable->rowCount() && widget == nullptr; ++row)
            for (int column = 0; column < window->trackTable->columnCount() && widget == nullptr; ++column)
                if (QWidget* cell = window->trackTable->cellWidget(row, column))
                    widget = cell->findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    // Looks the track up through the window's score on each call, so a test sees the state after
    // its latest edit or undo.
    const Json& track(int index) const { return window->score->document["song"]["tracks"][index]; }

    QString status(const char* name) const { return window->statusPanels.value(QLatin1String(name))->text(); }
};

TEST_F(TrackMixerFixture, RowsShowNamesChannelsInstrumentsAndTheMixerState)
{
    QTableWidget* table = window->trackTable;
    // Fatal checks, because the loop below dereferences items by row and column without testing
    // them for null.
    ASSERT_EQ(table->rowCount(), 3);
    ASSERT_EQ(table->columnCount(), 10);
    // Sliders work in steps of eight stored units. Volume 104 shows as 13, and 127 / 8 = 15.875 as
    // 16. Pan is centred on 64, so 0 shows as -8, 64 as 0 and 127 as 8. Channel numbers are one
    // higher than the stored ones.
    const struct {
        const char* name;
        const char* channel;
        const char* effect;
        const char* instrument;
        bool solo;
        bool mute;
        int volume;
        int pan;
        int red;
    } rows[] = {
        {"Lead", "1", "2", "Distortion Guitar", false, false, 13, 0, 200},
        {"Rhythm", "2", "3", "Distortion Guitar", true, false, 16, -8, 100},
        {"Bass", "6", "7", "Electric Bass (finger)", false, true, 0, 8, 50},
    };
    for (int i = 0; i < 3; ++i) {
        const auto& row = rows[i];
        const QString index = QString::number(i);
        EXPECT_EQ(table->item(i, 1)->text(), QLatin1String(row.name)) << i;
        EXPECT_TRUE(table->item(i, 1)->font().bold()) << i;
        EXPECT_EQ(window->trackColor(i).red(), row.red) << i;
        EXPECT_EQ(table->item(i, 4)->text(), QStringLiteral("1")) << i;
        EXPECT_EQ(table->item(i, 5)->text(), QLatin1String(row.channel)) << i;
        EXPECT_EQ(table->item(i, 6)->text(), QLatin1String(row.effect)) << i;
        EXPECT_EQ(table->item(i, 7)->text(), QLatin1String(row.instrument)) << i;
        EXPECT_EQ(table->item(i, 7)->toolTip(), table->item(i, 7)->text()) << i;
        EXPECT_EQ(table->item(i, 5)->textAlignment(), int(Qt::AlignCenter)) << i;
        auto* solo = child<MixerToggle>(QStringLiteral("TrackSolo_") + index);
        auto* mute = child<MixerToggle>(QStringLiteral("TrackMute_") + index);
        ASSERT_TRUE(solo != nullptr && mute != nullptr);
        // Both controls are the same class, and this flag alone tells which of the two a toggle
        // is.
        EXPECT_TRUE(solo->isSolo);
        EXPECT_FALSE(mute->isSolo);
        EXPECT_EQ(solo->isChecked(), row.solo) << i;
        EXPECT_EQ(mute->isChecked(), row.mute) << i;
        EXPECT_EQ(solo->toolTip(), QStringLiteral("Solo ") + QLatin1String(row.name));
        EXPECT_EQ(child<QSlider>(QStringLiteral("TrackVolume_") + index)->value(), row.volume) << i;
        EXPECT_EQ(child<QSlider>(QStringLiteral("TrackPan_") + index)->value(), row.pan) << i;
    }
}

TEST_F(TrackMixerFixture, SoloAndMuteClicksAreUndoableEdits)
{
    auto* solo = child<QToolButton>(QStringLiteral("TrackSolo_0"));
    ASSERT_NE(solo, nullptr);
    solo->click();
    EXPECT_TRUE(track(0)["isSolo"].get<bool>());
    // An index of 1 means that one command is applied; the undo below takes it back without
    // removing the entry, so redo can apply it again.
    ASSERT_EQ(window->undoStack.index, 1);
    EXPECT_EQ(window->undoStack.entries.back().command->text(), QStringLiteral("Solo track"));
    EXPECT_TRUE(window->isWindowModified());

    window->undoStack.undo();
    EXPECT_FALSE(track(0)["isSolo"].get<bool>());
    // The same button pointer is read after undo and redo, so the control must be updated in place
    // and not replaced.
    EXPECT_FALSE(solo->isChecked());
    window->undoStack.redo();
    EXPECT_TRUE(track(0)["isSolo"].get<bool>());
    EXPECT_TRUE(solo->isChecked());

    // A click into the stored state makes no command.
    window->trackSwitch(2, "isMute", true);
    EXPECT_EQ(window->undoStack.entries.size(), 1U);
    // Bass starts muted, so false is a real change and adds a command, while the true passed above
    // was not.
    window->trackSwitch(2, "isMute", false);
    EXPECT_EQ(window->undoStack.entries.back().command->text(), QStringLiteral("Mute track"));
    EXPECT_FALSE(child<QToolButton>(QStringLiteral("TrackMute_2"))->isChecked());
}

TEST_F(TrackMixerFixture, AVolumeChangeMovesLinkedTracksAndUndoRestoresEachLevel)
{
    auto* volume = child<QSlider>(QStringLiteral("TrackVolume_0"));
    ASSERT_NE(volume, nullptr);
    // The slider is not held down, so the value is stored at once: 4 * 8 = 32. Rhythm follows
    // through the common channel and Bass keeps its 0.
    volume->setValue(4);
    EXPECT_EQ(track(0)["channel"]["volume"], 32);
    EXPECT_EQ(track(1)["channel"]["volume"], 32);
    EXPECT_EQ(track(2)["channel"]["volume"], 0);
    EXPECT_EQ(child<QSlider>(QStringLiteral("TrackVolume_1"))->value(), 4);
    EXPECT_EQ(child<QSlider>(QStringLiteral("TrackVolume_1"))->toolTip(), QStringLiteral("Volume: 4"));
    // One entry covers both linked tracks, so a single undo reverts them together.
    ASSERT_EQ(window->undoStack.entries.size(), 1U);
    EXPECT_EQ(window->undoStack.entries.back().command->text(), QStringLiteral("Track volume"));

    window->undoStack.undo();
    // The tracks had different levels before the change, so the command must remember one per
    // track; a common old value would lose 104 or 127.
    EXPECT_EQ(track(0)["channel"]["volume"], 104);
    EXPECT_EQ(track(1)["channel"]["volume"], 127);
    EXPECT_EQ(volume->value(), 13);
    EXPECT_EQ(child<QSlider>(QStringLiteral("TrackVolume_1"))->value(), 16);

    auto* pan = child<QSlider>(QStringLiteral("TrackPan_2"));
    // The lowest pan step is stored as 64 - 8 * 8 = 0. Undo brings back the exact 127, which
    // recomputing from the slider would not: 64 + 8 * 8 is 128.
    pan->setValue(-8);
    EXPECT_EQ(track(2)["channel"]["balance"], 0);
    EXPECT_EQ(window->undoStack.entries.back().command->text(), QStringLiteral("Track pan"));
    window->undoStack.undo();
    EXPECT_EQ(track(2)["channel"]["balance"], 127);
    EXPECT_EQ(pan->value(), 8);
}

TEST_F(TrackMixerFixture, ADraggedSliderStoresItsLevelOnlyWhenReleased)
{
    auto* volume = child<QSlider>(QStringLiteral("TrackVolume_2"));
    // Marks the slider as held, which is how a drag looks to the window. Without it each
    // setValue() would be stored immediately, as in the volume test.
    volume->setSliderDown(true);
    volume->setValue(10);
    volume->setValue(12);
    EXPECT_EQ(track(2)["channel"]["volume"], 0);
    EXPECT_TRUE(window->undoStack.entries.empty());
    // Releasing stores only the final position, 12 * 8 = 96. The intermediate 10 leaves no entry,
    // so one drag is one undo step.
    volume->setSliderDown(false);
    EXPECT_EQ(track(2)["channel"]["volume"], 96);
    EXPECT_EQ(window->undoStack.entries.size(), 1U);
}

TEST_F(TrackMixerFixture, ClickingARowSelectsItsTrack)
{
    // Emits the table's signal directly, so no mouse position or visible window is needed. Column
    // 1 holds the name.
    emit window->trackTable->cellClicked(2, 1);
    EXPECT_EQ(window->scorePage->currentTrack, 2);
    EXPECT_EQ(window->trackTable->currentRow(), 2);
    EXPECT_EQ(status("StatusTrack"), QStringLiteral("Bass"));
    // The instrument cell of the current row is left to its own handler.
    emit window->trackTable->cellClicked(2, 7);
    EXPECT_EQ(window->scorePage->currentTrack, 2);
    // Row 0 is not the current row here, so a click on its instrument cell selects the track like
    // any other cell.
    emit window->trackTable->cellClicked(0, 7);
    EXPECT_EQ(window->scorePage->currentTrack, 0);
}

TEST_F(TrackMixerFixture, TheStatusBarFollowsTheCursor)
{
    EXPECT_EQ(status("StatusPosition"), QStringLiteral("Bar 1 of 2"));
    EXPECT_EQ(status("StatusMeter"), QStringLiteral("4 of 4 Beats"));
    EXPECT_EQ(status("StatusBarValidity"), QStringLiteral("Bar Completed"));
    EXPECT_EQ(status("StatusTrack"), QStringLiteral("Lead"));
    // The second bar starts at 2 seconds and the score ends at 4, so the half-filled bar still
    // counts with its full length.
    EXPECT_EQ(status("StatusTime"), QStringLiteral("00:00 / 00:04"));
    EXPECT_EQ(status("StatusChord"), QStringLiteral("—"));
    EXPECT_EQ(status("StatusPage"), QStringLiteral("Page 1 of %1").arg(window->scorePage->pages.size()));
    // The panels are stored under a more general type, and the icon is a member of
    // InformationPanel only. The checks below expect icon 2 for a completed bar and 1 for an
    // incomplete one.
    auto* validity = dynamic_cast<InformationPanel*>(window->statusPanels.value(QStringLiteral("StatusBarValidity")));
    ASSERT_NE(validity, nullptr);
    EXPECT_EQ(validity->icon, 2);

    window->scorePage->cursorBar = 1;
    window->scorePage->cursorBeat = 0;
    // Calling an empty callback would throw, so the test stops here if the window has not
    // connected it.
    ASSERT_TRUE(window->scorePage->onCursorMoved);
    window->scorePage->onCursorMoved();
    EXPECT_EQ(status("StatusPosition"), QStringLiteral("Bar 2 of 2"));
    EXPECT_EQ(status("StatusMeter"), QStringLiteral("2 of 4 Beats"));
    EXPECT_EQ(status("StatusBarValidity"), QStringLiteral("Bar Incomplete"));
    EXPECT_EQ(validity->icon, 1);
    EXPECT_EQ(validity->contentsMargins().left(), 26);
    EXPECT_EQ(status("StatusTime"), QStringLiteral("00:02 / 00:04"));
    const QLabel* meter = window->statusPanels.value(QStringLiteral("StatusMeter"));
    // Equal limits pin the width, so a changing beat count cannot resize the panel.
    EXPECT_EQ(meter->minimumWidth(), meter->maximumWidth());
}

TEST_F(TrackMixerFixture, TheInstrumentColumnShowsAMixTableProgramChangeAtTheCursor)
{
    // The pointer is kept across the cursor moves, so the item must be rewritten in place.
    QTableWidgetItem* instrument = window->trackTable->item(0, 7);
    EXPECT_EQ(instrument->text(), QStringLiteral("Distortion Guitar"));
    window->scorePage->cursorBar = 1;
    window->scorePage->cursorBeat = 2;
    window->scorePage->onCursorMoved();
    // The star marks a program that comes from a mix change and not from the track's own channel.
    // Moving back to the first bar, before the change, restores the plain name.
    EXPECT_EQ(instrument->text(), QStringLiteral("Electric Bass (finger) *"));
    EXPECT_EQ(instrument->toolTip(), instrument->text());
    window->scorePage->cursorBar = 0;
    window->scorePage->cursorBeat = 0;
    window->scorePage->onCursorMoved();
    EXPECT_EQ(instrument->text(), QStringLiteral("Distortion Guitar"));
}

TEST_F(TrackMixerFixture, ThePagePanelShowsOnlyInPagedLayouts)
{
    // A child of a hidden window reports isVisible() as false whatever its own state, so the
    // window has to be shown first.
    window->show();
    QLabel* page = window->statusPanels.value(QStringLiteral("StatusPage"));
    window->updateStatusBar();
    EXPECT_TRUE(page->isVisible());
    window->scorePage->pagedLayout = false;
    window->updateStatusBar();
    EXPECT_FALSE(page->isVisible());
}

TEST_F(TrackMixerFixture, TheSizeStepScalesRowsTogglesAndSliders)
{
    // Setting the preference changes nothing by itself; applyTrackListMetrics() carries it to the
    // widgets. Step 2 scales by 30 / 24 = 1.25, so toggles of 18 pixels become 22.5, rounded to
    // 23.
    window->preferences.timelineSize = 2;
    window->applyTrackListMetrics();
    EXPECT_EQ(window->trackTable->rowHeight(0), 30);
    EXPECT_EQ(child<QToolButton>(QStringLiteral("TrackSolo_1"))->size(), QSize(23, 23));
    EXPECT_GE(child<QSlider>(QStringLiteral("TrackVolume_1"))->minimumWidth(), 56);
    EXPECT_EQ(child<QSlider>(QStringLiteral("TrackPan_1"))->property("HandleWidth").toInt(), 30);
    EXPECT_EQ(window->trackRowHeight, 30);
    // The overview's cells take the same height as the table rows, so both grow together.
    EXPECT_EQ(window->trackOverview->cellSize, 30);
}

}
