/*
 * Checks the bar overview, a table with one row per track and one column per bar, together with
 * its marker header. Tests set the public fields, send mouse and help events to the viewports, and
 * compare either the stored note flags or pixels of a grabbed image. OverviewFixture fills the
 * table from a small score, while HeaderFixture uses an empty one and sets markers by hand. The
 * overview keeps a pointer to the score, so the score must outlive it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

#include <memory>

#include "model/score.h"
#include "tests/model/score_builder.h"
#include "tests/window/window_test_app.h"
#include "window/status/track_overview.h"

namespace {

using tesk::Json;
using namespace tesk::testing;

// Two tracks named "Lead" and "Bass", six bars: notes in bar 0 of the lead and bar 1 of the bass, rests in bar 2
// of the lead, everything else empty.
tesk::Score smallScore()
{
    ScoreBuilder builder;
    // Adds the second track; the first is already there, which is why index 1 can be named below.
    builder.track();
    builder.song()["tracks"][0]["name"] = "Lead";
    builder.song()["tracks"][1]["name"] = "Bass";
    builder.bar().onTrack(0).beats(4, beat(duration(4), {note(1, 5)}));
    builder.bar().onTrack(1).beats(4, beat(duration(4), {note(2, 3)}));
    builder.bar().onTrack(0).beats(4, rest(duration(4)));
    // The last three bars get no beats on either track, which leaves empty columns for the
    // playback and range tests.
    for (int bar = 3; bar < 6; ++bar)
        builder.bar();
    return tesk::Score(builder.document());
}

QColor colorOf(int track)
{
    return track == 0 ? QColor(220, 30, 30) : QColor(30, 30, 220);
}

struct OverviewFixture : ::testing::Test {
    // Declared before the overview and therefore destroyed after it, since the overview refers to
    // this score.
    tesk::Score score = smallScore();
    std::unique_ptr<TrackOverview> overview;

    void SetUp() override
    {
        // Qt needs an application object before the first widget is constructed, so this call has
        // to stay in front.
        tesk::testing::windowApplication();
        overview = std::make_unique<TrackOverview>();
        overview->setAlternatingRowColors(true);
        overview->setShowGrid(false);
        overview->setRowCount(2);
        overview->setColumnCount(score.barCount);
        for (int bar = 0; bar < score.barCount; ++bar)
            overview->setHorizontalHeaderItem(bar, new QTableWidgetItem(QString::number(bar + 1)));
        overview->verticalHeader()->hide();
        // Row and column counts are set before this call, and the colour callback is asked for
        // each track's colour.
        overview->setScore(&score, colorOf);
        overview->resize(400, 120);
        overview->show();
        // Lets Qt finish showing and laying out the table, so that cell rectangles and grabbed
        // pixels are settled.
        QApplication::processEvents();
    }

    // The rectangle is in viewport coordinates, the same ones that picture() and press() use, so
    // its points can be passed on unchanged.
    QRect cell(int row, int column) const { return overview->visualRect(overview->model()->index(row, column)); }

    QImage picture() const { return overview->viewport()->grab().toImage(); }

    void press(const QPoint& at, Qt::MouseButton button)
    {
        // An item view receives its mouse events through the viewport. sendEvent() delivers at
        // once, so the event can live on the stack and a test can check the effect right after.
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(at), overview->viewport()->mapToGlobal(QPointF(at)),
                          button, button, Qt::NoModifier);
        QApplication::sendEvent(overview->viewport(), &event);
    }
};

bool reddish(QRgb pixel)
{
    // Wide limits around the lead's 220, 30, 30, so that slight blending with the background does
    // not matter.
    return qRed(pixel) > 170 && qGreen(pixel) < 70 && qBlue(pixel) < 70;
}

bool greyish(QRgb pixel)
{
    // Nearly equal channels mean no track colour, and the lower brightness limit keeps the black
    // square from passing as grey.
    return std::abs(qRed(pixel) - qBlue(pixel)) < 20 && std::abs(qRed(pixel) - qGreen(pixel)) < 20
           && qGray(pixel) > 60;
}

bool black(QRgb pixel)
{
    return qGray(pixel) < 10;
}

TEST_F(OverviewFixture, SetScoreFlagsEveryBarAndTakesEachTracksColour)
{
    // Only bars with notes are flagged: the lead's bar 2 holds rests and stays 0, just like the
    // empty bars.
    const tesk::overview::NoteFlags expected{{1, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}};
    EXPECT_EQ(overview->barHasNotes, expected);
    ASSERT_EQ(overview->trackColors.size(), 2);
    EXPECT_EQ(overview->trackColors[1], colorOf(1));
    // A null score clears both lists instead of keeping the old ones.
    overview->setScore(nullptr, colorOf);
    EXPECT_TRUE(overview->barHasNotes.empty());
    EXPECT_TRUE(overview->trackColors.isEmpty());
}

TEST_F(OverviewFixture, UpdateBarCellRereadsOneBarAndIgnoresCellsOutside)
{
    tesk::Beat played;
    played.status = 1;
    played.notes.emplace_back();
    // The score is changed behind the overview's back, in one bar that gains a note and one that
    // loses its beats. The flags follow only through the two updateBarCell() calls.
    score.tracks[0].measures[3].beats.push_back(played);
    score.tracks[0].measures[0].beats.clear();
    overview->updateBarCell(0, 3);
    overview->updateBarCell(0, 0);
    // One step outside on each side: with two tracks and six bars the valid indexes are 0..1 and
    // 0..5. The flags must not change and no access may go out of bounds.
    for (auto [track, bar] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 6}})
        overview->updateBarCell(track, bar);
    const tesk::overview::NoteFlags expected{{0, 0, 0, 1, 0, 0}, {0, 1, 0, 0, 0, 0}};
    EXPECT_EQ(overview->barHasNotes, expected);
}

TEST_F(OverviewFixture, FilledCellsShowTheTrackColourAndTheSquareMarksTheCursorOrPlayedBar)
{
    overview->currentTrack = 0;
    overview->cursorBar = 0;
    QImage image = picture();
    const QRect first = cell(0, 0);
    const QRect empty = cell(0, 1);
    // Three pixels in from the corner stays clear of the square in the middle, so the colour and
    // the square are tested separately.
    EXPECT_TRUE(reddish(image.pixel(first.topLeft() + QPoint(3, 3)))) << "a bar with notes carries the colour";
    EXPECT_TRUE(greyish(image.pixel(empty.topLeft() + QPoint(3, 3)))) << "an empty bar shows its row only";
    EXPECT_TRUE(greyish(image.pixel(cell(0, 2).topLeft() + QPoint(3, 3)))) << "rests are not notes";
    EXPECT_TRUE(black(image.pixel(first.center()))) << "the cursor's bar";

    // A bar of 0 or more takes the square away from the cursor, and -1 gives it back. The square
    // remains on the current track's row in both cases.
    overview->playbackBar = 4;
    image = picture();
    EXPECT_TRUE(black(image.pixel(cell(0, 4).center()))) << "the played bar while playing";
    EXPECT_FALSE(black(image.pixel(first.center())));

    overview->playbackBar = -1;
    overview->currentTrack = 1;
    overview->cursorBar = 1;
    image = picture();
    EXPECT_TRUE(black(image.pixel(cell(1, 1).center()))) << "back to the cursor, on the current track's row";
    EXPECT_FALSE(black(image.pixel(cell(1, 4).center())));
}

TEST_F(OverviewFixture, ASelectedRangeShowsInverted)
{
    // No cursor bar, so no square can disturb the comparison of the two pictures.
    overview->cursorBar = -1;
    const QImage before = picture();
    overview->rangeTrack = 1;
    overview->rangeFirstBar = 2;
    overview->rangeLastBar = 3;
    const QImage after = picture();
    for (int bar = 0; bar < 5; ++bar) {
        const QPoint at = cell(1, bar).topLeft() + QPoint(4, 4);
        const QRgb was = before.pixel(at);
        const QRgb is = after.pixel(at);
        if (bar == 2 || bar == 3) {
            // Both end bars belong to the range, so bars 2 and 3 are inverted, a channel of 30
            // turning into 225. Bars 0, 1 and 4 must match exactly, including bar 1 with its
            // colour block.
            EXPECT_EQ(qRed(is), 255 - qRed(was)) << bar;
            EXPECT_EQ(qBlue(is), 255 - qBlue(was)) << bar;
        } else {
            EXPECT_EQ(is, was) << bar;
        }
    }
}

TEST_F(OverviewFixture, CellsOfFourPixelsShowNoColourBlock)
{
    overview->cursorBar = -1;
    overview->setCellSize(4);
    const QImage image = picture();
    const QRect filled = cell(0, 0);
    // Confirms that the header really allows sections this small; otherwise the pixel below would
    // test a larger cell. Bar 0 has notes, so a drawn block would show red there.
    ASSERT_EQ(filled.width(), 4);
    ASSERT_EQ(filled.height(), 4);
    EXPECT_TRUE(greyish(image.pixel(filled.topLeft() + QPoint(2, 2))));
}

TEST_F(OverviewFixture, SetCellSizeResizesColumnsRowsAndTheHeader)
{
    overview->setCellSize(30);
    EXPECT_EQ(overview->cellSize, 30);
    EXPECT_EQ(overview->columnWidth(5), 30);
    EXPECT_EQ(overview->rowHeight(1), 30);
    EXPECT_EQ(overview->verticalHeader()->defaultSectionSize(), 30);
    MarkerHeader* header = overview->markerHeader;
    EXPECT_EQ(header->cellSize, 30);
    EXPECT_EQ(header->defaultSectionSize(), 30);
    // With no strip, the header is exactly as high as its label part.
    EXPECT_EQ(header->markerStripHeight, 0) << "no markers";
    EXPECT_EQ(header->labelHeight, tesk::overview::labelHeight(30, header->fontMetrics().height()));
    EXPECT_EQ(header->height(), header->labelHeight);
}

TEST_F(OverviewFixture, ALeftPressOnACellIsHandedOnWithItsRowAndColumn)
{
    std::vector<std::pair<int, int>> clicks;
    overview->cellClicked = [&](int row, int column) { clicks.emplace_back(row, column); };
    press(cell(1, 2).center(), Qt::LeftButton);
    press(cell(0, 4).center(), Qt::RightButton);
    // Thirty pixels right of the last bar is still inside the 400 pixel wide table but on no cell.
    // It and the right button must leave the list alone, so one click remains.
    press(QPoint(cell(0, 5).right() + 30, cell(0, 5).center().y()), Qt::LeftButton);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], std::pair(1, 2));
}

TEST_F(OverviewFixture, TheToolTipNamesTheCellAsPlainText)
{
    // Renamed after setScore(), so the tooltip must read the name at the moment it is asked for.
    // Bar index 1 is shown as Bar 2.
    score.tracks[1].name = "Bass <b>";
    const QPoint at = cell(1, 1).center();
    QHelpEvent event(QEvent::ToolTip, at, overview->viewport()->mapToGlobal(at));
    QApplication::sendEvent(overview->viewport(), &event);
    EXPECT_EQ(QToolTip::text(), tesk::overview::plainToolTip(QStringLiteral("Bass <b> - Bar 2 - Notes")));
    // The tooltip is global to the application, so it is hidden to keep it from reaching the next
    // test.
    QToolTip::hideText();
}

TEST_F(OverviewFixture, TheLastBarsCanScrollTowardsTheMiddle)
{
    overview->setColumnCount(100);
    overview->resize(400, 120);
    QApplication::processEvents();
    const int width = overview->viewport()->width();
    const int length = overview->horizontalHeader()->length();
    ASSERT_EQ(length, 2400);
    // An ordinary table stops at length - width. Here half of the larger of five cells and a fifth
    // of the view is added: the view is at most 400 wide, so 120 beats 80 and the last bar can
    // move 60 pixels further left.
    EXPECT_EQ(overview->horizontalScrollBar()->maximum(), length - width + std::max(5 * 24, width / 5) / 2);
}

TEST_F(OverviewFixture, AnInsertedBarShiftsTheFlagsAndAMismatchRebuildsThem)
{
    Json document = score.document;
    Json& headers = document["song"]["measureHeaders"];
    // The new first bar copies bar 1, which is empty for the lead but has notes for the bass, so
    // its flags differ per track.
    headers.insert(headers.begin(), headers[1]);
    for (Json& track : document["song"]["tracks"])
        track["measures"].insert(track["measures"].begin(), track["measures"][1]);
    tesk::editing::stampTimeline(document);
    tesk::Score longer(std::move(document));
    // Only the pointer is replaced. Calling setScore() would rebuild the flags and leave nothing
    // for shiftBarColumn() to shift.
    overview->score = &longer;
    overview->shiftBarColumn(0, true, colorOf);
    const tesk::overview::NoteFlags shifted{{0, 1, 0, 0, 0, 0, 0}, {1, 0, 1, 0, 0, 0, 0}};
    EXPECT_EQ(overview->barHasNotes, shifted);

    // One row against two tracks is the mismatch. The result must still hold flags for both tracks
    // of the six-bar score.
    overview->setRowCount(1);
    overview->score = &score;
    overview->shiftBarColumn(0, false, colorOf);
    const tesk::overview::NoteFlags rebuilt{{1, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}};
    EXPECT_EQ(overview->barHasNotes, rebuilt);
}

struct HeaderFixture : ::testing::Test {
    std::unique_ptr<TrackOverview> overview;
    // Belongs to the overview and is valid only as long as it exists.
    MarkerHeader* header = nullptr;

    void SetUp() override
    {
        tesk::testing::windowApplication();
        overview = std::make_unique<TrackOverview>();
        // A frame would push the contents inwards, and the viewport's top would no longer equal
        // the header's height.
        overview->setFrameShape(QFrame::NoFrame);
        overview->setColumnCount(8);
        header = overview->markerHeader;
        overview->resize(300, 100);
        overview->show();
        QApplication::processEvents();
    }

    void doubleClick(const QPoint& at)
    {
        QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(at), header->viewport()->mapToGlobal(QPointF(at)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &event);
    }
};

TEST_F(HeaderFixture, TheFirstMarkerAddsAStripAboveTheBarNumbers)
{
    header->updateHeight();
    const int label = header->labelHeight;
    EXPECT_EQ(header->markerStripHeight, 0);
    EXPECT_EQ(header->height(), label);
    header->markers = {{2, QStringLiteral("Verse"), QColor(Qt::red)}};
    // Changing the markers does not resize the header by itself; updateHeight() works out the
    // strip from them.
    header->updateHeight();
    EXPECT_EQ(header->markerStripHeight, 19);
    EXPECT_EQ(header->height(), label + 19);
    EXPECT_EQ(header->sizeHint().height(), label + 19);
    // The table moves its viewport during layout, which may still be pending until events are
    // processed.
    QApplication::processEvents();
    EXPECT_EQ(overview->viewport()->geometry().top(), label + 19) << "the cells start below the header";
}

TEST_F(HeaderFixture, ADoubleClickInTheStripAsksForThatBarsMarkerButNotOnTheBarNumbers)
{
    header->markers = {{2, QStringLiteral("Verse"), QColor(Qt::red)}};
    header->updateHeight();
    std::vector<int> asked;
    header->markerDoubleClicked = [&](int bar) { asked.push_back(bar); };
    // Columns are 24 wide, so x = 77 lies in bar 3, and y = 5 lies within the 19 pixel strip. The
    // marker sits on bar 2, so a bar without a marker is reported too. The second click lands on
    // the numbers and adds nothing.
    doubleClick(QPoint(3 * 24 + 5, 5));
    doubleClick(QPoint(3 * 24 + 5, header->markerStripHeight + 3));
    EXPECT_EQ(asked, std::vector<int>{3});
}

TEST_F(HeaderFixture, TheStripShowsTheMarkerFlagInItsColour)
{
    header->markers = {{1, QStringLiteral("Chorus"), QColor(0, 200, 0)}};
    header->updateHeight();
    QApplication::processEvents();
    const QImage image = header->viewport()->grab().toImage();
    const int middle = header->markerStripHeight / 2;
    // Bar 1 begins at x = 24, so this point is just inside its left edge, while x = 2 below
    // belongs to bar 0.
    const QRgb flag = image.pixel(24 + 2, middle + 1);
    EXPECT_GT(qGreen(flag), 150);
    EXPECT_LT(qRed(flag), 80);
    EXPECT_NE(image.pixel(2, middle + 1), flag) << "no flag before the marker's bar";
}

}
