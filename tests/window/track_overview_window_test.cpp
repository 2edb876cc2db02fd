/*
 * Drives a MainWindow from code and checks that its track overview, a table with a row for a track
 * and a column for a bar, agrees with the installed score and the score page. The fixture gives
 * each test a fresh window with its settings in a temporary folder and collects the window's
 * messages in a list. A test first installs a score, then clicks cells through the overview's
 * callback or sets fields of the page, and reads the overview's own fields back. The score must be
 * installed before the overview is read, because rows, columns, colours and markers are filled
 * from it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>

#include "model/score.h"
#include "tests/model/score_builder.h"
#include "tests/window/window_test_app.h"
#include "view/score_page.h"
#include "window/main_window.h"
#include "window/files/new_score.h"

namespace {

using tesk::Json;
using namespace tesk::testing;

// Two tracks over the given number of bars; notes in bar 0 of the first track and bar 1 of the second; a marker
// "Chorus <b>" on bar 2 when asked.
std::shared_ptr<tesk::Score> twoTrackScore(int bars, bool marker)
{
    ScoreBuilder builder;
    // Makes the second track, which index 1 below needs.
    builder.track();
    builder.song()["tracks"][0]["name"] = "Lead";
    builder.song()["tracks"][1]["name"] = "Bass";
    // Without a stored colour the window has to find one itself, which the first test checks for
    // track 1.
    builder.song()["tracks"][1].erase("color");
    builder.bar().onTrack(0).beats(4, beat(duration(4), {note(1, 5)}));
    builder.bar().onTrack(1).beats(4, beat(duration(4), {note(2, 3)}));
    // Two bars exist by now, so the loop starts at 2 and a count below 3 adds nothing. A marker
    // needs at least 3 bars, since it goes on header 2.
    for (int bar = 2; bar < bars; ++bar)
        builder.bar();
    if (marker) {
        Json flag = kind("Marker");
        flag["title"] = "Chorus <b>";
        flag["color"] = {{"r", 20}, {"g", 160}, {"b", 40}};
        builder.song()["measureHeaders"][2]["marker"] = flag;
    }
    return std::make_shared<tesk::Score>(builder.document());
}

// The folder is declared before the window, so it is destroyed after it and the path of the
// settings file stays valid for the window's whole life.
struct OverviewWindowFixture : ::testing::Test {
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;
    QStringList warnings;

    void SetUp() override
    {
        // Qt needs a QApplication before the first widget is built, so this must come before the
        // window.
        tesk::testing::windowApplication();
        window = std::make_unique<MainWindow>(folder.filePath(QStringLiteral("TeskRivare.ini")),
                                              QCoreApplication::applicationDirPath() + QStringLiteral("/assets/"));
        // A fixed answer keeps the result independent of the desktop's colour scheme.
        window->systemDark = [] { return false; };
        // Both kinds of message go to one list, told apart by ": " and "! ", so a test can check
        // that none came and print what did.
        window->showInformation = [this](const QString& title, const QString& text) { warnings << title + ": " + text; };
        window->showWarning = [this](const QString& title, const QString& text) { warnings << title + "! " + text; };
    }

    // Looks the widget up by object name on each call and gives null when there is none, hence the
    // null check before its height is first read.
    QWidget* markerGap() const { return window->findChild<QWidget*>(QStringLiteral("TrackMarkerGap")); }
};

TEST_F(OverviewWindowFixture, InstallingAScoreFillsTheOverviewAndItsMarkerStrip)
{
    window->installScore(twoTrackScore(4, true), true);
    TrackOverview* overview = window->trackOverview;
    ASSERT_EQ(overview->rowCount(), 2);
    ASSERT_EQ(overview->columnCount(), 4);
    EXPECT_EQ(overview->score, window->score.get());
    for (int bar = 0; bar < 4; ++bar) {
        QTableWidgetItem* item = overview->horizontalHeaderItem(bar);
        ASSERT_NE(item, nullptr) << bar;
        EXPECT_EQ(item->text(), QString::number(bar + 1));
        // The title holds a tag on purpose, as Qt tool tips can be read as rich text. The expected
        // text comes from the same helper, so this checks that the header uses it, not what it
        // returns.
        EXPECT_EQ(item->toolTip(), bar == 2 ? tesk::overview::plainToolTip(QStringLiteral("Chorus <b>")) : QString());
        EXPECT_EQ(overview->columnWidth(bar), 24);
    }
    // One row for a track and one flag for a bar: the first track has notes in bar 0 only, the
    // second in bar 1 only.
    const tesk::overview::NoteFlags flags{{1, 0, 0, 0}, {0, 1, 0, 0}};
    EXPECT_EQ(overview->barHasNotes, flags);
    ASSERT_EQ(overview->trackColors.size(), 2);
    EXPECT_EQ(overview->trackColors[1], window->trackColor(1));
    EXPECT_EQ(window->trackColor(1), QColor::fromHsv(277, 160, 190)) << "a track without colour takes its hue";
    EXPECT_EQ(overview->playbackBar, -1);

    MarkerHeader* header = overview->markerHeader;
    ASSERT_EQ(header->markers.size(), 1u);
    EXPECT_EQ(header->markers[0].bar, 2);
    EXPECT_EQ(header->markers[0].title, QStringLiteral("Chorus <b>"));
    EXPECT_EQ(header->markers[0].color, QColor(20, 160, 40));
    EXPECT_EQ(header->markerStripHeight, 19);
    ASSERT_NE(markerGap(), nullptr);
    EXPECT_EQ(markerGap()->height(), 19) << "the track list keeps its rows beside the overview's";
}

TEST_F(OverviewWindowFixture, ANewScoreRefillsTheOverviewAndDropsTheStrip)
{
    window->installScore(twoTrackScore(4, true), true);
    // Set by hand so that the -1 at the end can only come from the second installation.
    window->trackOverview->playbackBar = 3;
    window->installScore(std::make_shared<tesk::Score>(tesk::newScore::blankDocument()), true);
    TrackOverview* overview = window->trackOverview;
    // Sizes are taken from the installed score, so the test holds whatever number of tracks and
    // bars a blank document has.
    EXPECT_EQ(overview->rowCount(), static_cast<int>(window->score->tracks.size()));
    EXPECT_EQ(overview->columnCount(), window->score->barCount);
    // A pointer kept from the first score would fail here.
    EXPECT_EQ(overview->score, window->score.get());
    EXPECT_EQ(overview->barHasNotes.size(), window->score->tracks.size());
    EXPECT_TRUE(overview->markerHeader->markers.empty());
    EXPECT_EQ(overview->markerHeader->markerStripHeight, 0);
    EXPECT_EQ(overview->markerHeader->height(), overview->markerHeader->labelHeight);
    EXPECT_EQ(markerGap()->height(), 0);
    EXPECT_EQ(overview->playbackBar, -1);
}

TEST_F(OverviewWindowFixture, ClickingACellSelectsItsTrackAndMovesTheCursorToItsBar)
{
    window->installScore(twoTrackScore(4, false), true);
    ASSERT_TRUE(window->trackOverview->cellClicked);
    // Calls the callback with row and column directly, without a mouse event; the row is the track
    // and the column is the bar, both from 0.
    window->trackOverview->cellClicked(1, 3);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_EQ(window->scorePage->currentTrack, 1);
    EXPECT_EQ(window->scorePage->cursorBar, 3);
    EXPECT_EQ(window->scorePage->cursorBeat, 0);
    EXPECT_EQ(window->trackTable->currentRow(), 1);
    EXPECT_EQ(window->trackOverview->currentTrack, 1) << "the overview follows the cursor";
    EXPECT_EQ(window->trackOverview->cursorBar, 3);

    window->trackOverview->cellClicked(1, 0);
    EXPECT_EQ(window->scorePage->currentTrack, 1);
    EXPECT_EQ(window->scorePage->cursorBar, 0);
}

TEST_F(OverviewWindowFixture, ClickingACellAtTheViewsEdgeScrollsTheOverviewByOneCell)
{
    // The window needs a real size and a processed layout before the viewport's width means
    // anything. 120 bars of 24 pixels make 2880, more than the 1800 of the window, so there is
    // room to scroll.
    window->resize(1800, 800);
    window->show();
    window->installScore(twoTrackScore(120, false), true);
    QApplication::processEvents();
    TrackOverview* overview = window->trackOverview;
    const int width = overview->viewport()->width();
    ASSERT_GT(width, 200);
    QScrollBar* bar = overview->horizontalScrollBar();
    bar->setValue(240);
    const struct {
        // 240 is ten columns of 24 pixels, so column 10 starts exactly at the left edge and x = 2
        // falls in it; a click there scrolls back one column, to 216. The middle cell touches
        // neither edge and leaves the value alone.
        const char* name;
        int x;
        int change;
    } cases[] = {
        {"leftmost cell", 2, -24},
        {"middle cell", width / 2, 0},
    };
    for (const auto& c : cases) {
        // Put back for each case, since the click before may have scrolled and columnAt depends on
        // the scroll position.
        bar->setValue(240);
        const int column = overview->columnAt(c.x);
        ASSERT_GE(column, 0) << c.name;
        overview->cellClicked(0, column);
        EXPECT_EQ(bar->value(), 240 + c.change) << c.name;
        EXPECT_EQ(window->scorePage->cursorBar, column) << c.name;
    }
    // Keeping the cursor's cell in view may scroll further first; the edge adds one cell.
    bar->setValue(240);
    overview->cellClicked(0, overview->columnAt(width - 3));
    EXPECT_GE(bar->value(), 240 + 24) << "rightmost cell";
}

TEST_F(OverviewWindowFixture, TheOverviewShowsThePagesRangeSelection)
{
    window->installScore(twoTrackScore(6, false), true);
    window->selectTrack(1);
    ScorePage* page = window->scorePage;
    page->selectionActive = true;
    // The anchor lies after the end, as when selecting backwards; the overview must still report
    // bar 1 as first and bar 4 as last.
    page->selectionAnchor = SelectionPoint{4, 0};
    page->selectionEnd = SelectionPoint{1, 0};
    // The fields were written directly, so the overview has to be told to read them.
    window->showSelectionInOverview();
    TrackOverview* overview = window->trackOverview;
    EXPECT_EQ(overview->rangeTrack, 1);
    EXPECT_EQ(overview->rangeFirstBar, 1);
    EXPECT_EQ(overview->rangeLastBar, 4);

    // Anchor and end still hold bars 4 and 1, so the -1 values show that the active flag alone
    // decides.
    page->selectionActive = false;
    window->showSelectionInOverview();
    EXPECT_EQ(overview->rangeTrack, -1);
    EXPECT_EQ(overview->rangeFirstBar, -1);
    EXPECT_EQ(overview->rangeLastBar, -1);
}

TEST_F(OverviewWindowFixture, AnUndoInTheBarBeingEditedKeepsItsWrongLengthUnreported)
{
    ScoreBuilder builder;
    builder.song()["tracks"][0]["name"] = "Lead";
    builder.bar().beats(4, beat(duration(4), {note(1, 0)}));
    // Three quarters against the four of the bar before: this bar is short from the start.
    builder.bar().beats(3, beat(duration(4), {note(1, 0)}));
    window->installScore(std::make_shared<tesk::Score>(builder.document()), true);
    window->scorePage->cursorBar = 1;
    // The flag is set on the installed score only. The score built below does not have it, so it
    // must be carried over when that one is installed.
    window->score->tracks[0].measures[1].suppressMismatchWarning = true;
    // Leaves two quarters, so the bar differs from the installed one but its length is still
    // wrong, as the assertion below makes sure.
    builder.lastMeasure()["voices"][0]["beats"].erase(0);
    auto undone = std::make_shared<tesk::Score>(builder.document());
    ASSERT_TRUE(undone->tracks[0].measures[1].durationMismatch);
    window->installEditedScore(undone, {0, 1, 0, 0, 1});
    // Bar index 1 reads as "Bar 2", and the text ends after the notes with no word about the
    // length.
    EXPECT_EQ(tesk::overview::cellToolTip(*window->score, 0, 1, true), QStringLiteral("Lead - Bar 2 - Notes"));
}

}
