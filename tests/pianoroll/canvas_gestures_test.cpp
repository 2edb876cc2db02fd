// Scripted mouse and key gestures on a shown piano roll and exactly the records they hand to the owner: a second
// click drawing a note, a drawn length, click and double-click deletes, a double click that draws one note only,
// the empty cell's tool tip, Ctrl and Shift clicks, snapped drags, resizes, marquees, the effects menu and the
// keys, or nothing with one beep.
#include <gtest/gtest.h>

#include <QTest>

#include "tests/pianoroll/piano_roll_fixture.h"
#include "view/beep.h"

namespace {

using namespace tesk::testing;

// Bar 1: E4 (string 1 open) at 960, C4 (string 2, fret 1) at 1920, a half rest; bar 2: a whole rest.
std::shared_ptr<tesk::Score> twoNotes()
{
    // Bar 1 runs from 960 to 4800 and bar 2 to 8640. The rests leave the cells from 2880 onwards
    // empty, which is where the tests draw, and the canvas items are E4 as 0 and C4 as 1.
    ScoreBuilder builder;
    builder.bar().beat(beat(duration(4), {note(1, 0)})).beat(beat(duration(4), {note(2, 1)})).beat(rest(duration(2)));
    builder.bar().beat(rest(duration(1)));
    return scoreFrom(builder.document());
}

// The insertion length is fixed at 480 to match what SetUp gives the view; with another grid
// length there, comparisons against these records would fail.
PianoRollEdit record(int kind, int measure, int beat, int noteIndex, int pitch, int tick, int targetMeasure,
                     int targetTick, int targetPitch, int length)
{
    PianoRollEdit edit;
    edit.kind = kind;
    edit.sourceMeasure = measure;
    edit.sourceBeat = beat;
    edit.sourceNote = noteIndex;
    edit.sourcePitch = pitch;
    edit.sourceTick = tick;
    edit.targetMeasure = targetMeasure;
    edit.targetTick = targetTick;
    edit.targetPitch = targetPitch;
    edit.insertionLength = 480;
    edit.length = length;
    return edit;
}

// A drawn note has no source note, so beat and note index are -1, and its source and target are
// the same place.
PianoRollEdit insertAt(int measure, int tick, int pitch, int length)
{
    return record(PianoRollEdit::Insert, measure, -1, -1, pitch, tick, measure, tick, pitch, length);
}

// Member order matters: the canvas reference and both points are initialised from the shown view,
// so it has to be declared first. The points are in canvas coordinates, so they stay right when
// SetUp scrolls the rows.
struct Gestures : ::testing::Test {
    ShownView shown{twoNotes()};
    PianoRollCanvas& canvas = shown.canvas();
    QPoint noteE = shown.at(960, 64);   // on the E4 bar
    QPoint noteC = shown.at(1920, 60);  // on the C4 bar

    void SetUp() override
    {
        shown.view->insertionLength = 480;
        // The view holds the insertion length; this passes it on, so the canvas snaps to steps of
        // 480 from each bar line.
        shown.view->syncCanvas();
        shown.showRowsFrom(72);
        QCoreApplication::processEvents();
        // Setting up may already have reported a cursor position; clearing the list lets a test
        // count only the reports its own clicks cause.
        shown.recorder.cursorReports.clear();
    }

    void click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(&canvas, button, modifiers, at);
    }

    // A press, moves in a few steps with the button held, and the release.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(&canvas, button, modifiers, from);
        for (int step = 1; step <= 4; ++step) {
            // Multiplying before dividing makes the fourth step land exactly on the end point, so
            // the last move and the release agree.
            const QPoint at = from + (to - from) * step / 4;
            // A move changes no button, hence NoButton, while the next argument says which one is
            // still held; without it this would look like hovering and not like a drag.
            QMouseEvent move(QEvent::MouseMove, QPointF(at), canvas.mapToGlobal(QPointF(at)), Qt::NoButton, button,
                             modifiers);
            QCoreApplication::sendEvent(&canvas, &move);
        }
        QTest::mouseRelease(&canvas, button, modifiers, to);
    }

    // The second click of a double click arrives as a double-click event, then its release.
    void doubleClick(QPoint at)
    {
        click(at);
        QMouseEvent press(QEvent::MouseButtonDblClick, QPointF(at), canvas.mapToGlobal(QPointF(at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&canvas, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), canvas.mapToGlobal(QPointF(at)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&canvas, &release);
    }

    // The keys are taken from the items as they are at the time of the call. Being a set, the
    // result compares with a selection whatever order the notes were picked in.
    QSet<quint64> keysOf(std::initializer_list<int> items) const
    {
        QSet<quint64> keys;
        for (const int item : items)
            keys.insert(PianoRollCanvas::keyOf(canvas.items()[item]));
        return keys;
    }

    // Draws, deletes and resizes arrive one at a time as edits; moves arrive as a batch, even when
    // a single note is moved.
    const std::vector<PianoRollEdit>& edits() const { return shown.recorder.edits; }
    const std::vector<QList<PianoRollEdit>>& batches() const { return shown.recorder.batches; }
};

TEST_F(Gestures, ASecondClickOnTheCursorCellDrawsANoteOfTheGridLength)
{
    const QPoint cell = shown.at(2880, 67);
    // The first click only puts the cursor on the cell and reports it once; the second finds the
    // cursor already there and draws.
    click(cell);
    EXPECT_TRUE(edits().empty());
    EXPECT_EQ(canvas.cursorTick(), 2880);
    EXPECT_EQ(canvas.cursorPitch(), 67);
    EXPECT_TRUE(canvas.cursorFree());
    ASSERT_EQ(shown.recorder.cursorReports.size(), 1u);
    EXPECT_EQ(shown.recorder.cursorReports[0], (std::vector<int>{0, 0, 0, 2880}));
    click(cell);
    ASSERT_EQ(edits().size(), 1u);
    EXPECT_EQ(edits()[0], insertAt(0, 2880, 67, 480));
}

TEST_F(Gestures, DraggingTheSecondClickDrawsTheLengthToTheGrid)
{
    const QPoint cell = shown.at(2880, 67);
    click(cell);
    // The end snaps to the grid counted from the bar line at 960: 4300 is 3340 ticks in, nearest
    // to 7 x 480 = 3360, so the note ends at 4320 and lasts 1440.
    drag(cell, QPoint(static_cast<int>(canvas.xForTick(4300)), cell.y()));
    ASSERT_EQ(edits().size(), 1u);
    EXPECT_EQ(edits()[0], insertAt(0, 2880, 67, 4320 - 2880));
}

TEST_F(Gestures, AShiftClickOnAnEmptyCellDrawsAtOnceOnlyWhileNothingIsSelected)
{
    click(shown.at(3360, 62), Qt::ShiftModifier);
    ASSERT_EQ(edits().size(), 1u);
    EXPECT_EQ(edits()[0], insertAt(0, 3360, 62, 480));

    // With E4 selected, the same Shift click only moves the cursor: the edit count stays at 1 and
    // the selection is kept.
    click(noteE);
    click(shown.at(3360, 62), Qt::ShiftModifier);
    EXPECT_EQ(edits().size(), 1u);
    EXPECT_EQ(canvas.selection, keysOf({0}));
    EXPECT_EQ(canvas.cursorTick(), 3360);
}

TEST_F(Gestures, AClickSelectsANoteAndAClickOnASelectedNoteDeletesIt)
{
    click(noteE);
    EXPECT_TRUE(edits().empty());
    EXPECT_EQ(canvas.selection, keysOf({0}));
    click(noteE);
    ASSERT_EQ(edits().size(), 1u);
    // A delete repeats the source as its target and carries the note's length of 960.
    EXPECT_EQ(edits()[0], record(PianoRollEdit::Delete, 0, 0, 0, 64, 960, 0, 960, 64, 960));
    EXPECT_TRUE(canvas.selection.isEmpty());
}

TEST_F(Gestures, ADoubleClickDeletesANoteOnce)
{
    // The first click selects C4 and the double-click press deletes it; the release after it must
    // not hand out a second delete.
    doubleClick(noteC);
    ASSERT_EQ(edits().size(), 1u);
    EXPECT_EQ(edits()[0], record(PianoRollEdit::Delete, 0, 1, 0, 60, 1920, 0, 1920, 60, 960));

    // On a note already selected the first click deletes; the double click adds nothing.
    shown.recorder.edits.clear();
    click(noteE);
    doubleClick(noteE);
    ASSERT_EQ(edits().size(), 1u);
    EXPECT_EQ(edits()[0].kind, PianoRollEdit::Delete);
    EXPECT_EQ(edits()[0].sourceTick, 960);
}

TEST_F(Gestures, ADoubleClickOnAnEmptyCellDrawsANote)
{
    // The first click brings the cursor to the cell and the double-click press draws. Tick 5760 is
    // 960 into bar 2, which starts at 4800, so the measure is 1.
    doubleClick(shown.at(5760, 55));
    ASSERT_EQ(edits().size(), 1u);
    EXPECT_EQ(edits()[0], insertAt(1, 5760, 55, 480));
}

TEST_F(Gestures, ADoubleClickWhoseFirstClickDrewANoteDrawsNothingMore)
{
    // The cursor is on the cell already, so the first click of the double click draws the note; the note now lies
    // under the second click, which must not delete it again.
    const QPoint cell = shown.at(2880, 67);
    click(cell);
    doubleClick(cell);
    ASSERT_EQ(edits().size(), 1u);
    EXPECT_EQ(edits()[0], insertAt(0, 2880, 67, 480));
}

TEST_F(Gestures, AnEmptyCellsToolTipSaysHowToDrawANote)
{
    struct Case {
        const char* name;
        QPoint at;
        QString tip;
    };
    const QString hint = QStringLiteral("Double-click to add a note (or Shift+click while no note is selected)");
    // Pitch 39 is below the low E of the standard guitar.
    const Case cases[] = {
        {"an empty cell of a bar", shown.at(2880, 67), hint},
        {"a note without effects", noteE, ""},
        {"a pitch no string reaches", shown.at(2880, 39), ""},
    };
    for (const Case& c : cases) {
        // The move carries no pressed button, so the canvas takes it as hovering. The tip is then
        // read straight from the widget, without waiting for it to pop up.
        QMouseEvent hover(QEvent::MouseMove, QPointF(c.at), canvas.mapToGlobal(QPointF(c.at)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&canvas, &hover);
        EXPECT_EQ(canvas.toolTip(), c.tip) << c.name;
    }
}

TEST_F(Gestures, ShiftAddsToTheSelectionAndCtrlTakesANoteOut)
{
    click(noteE);
    click(noteC, Qt::ShiftModifier);
    EXPECT_EQ(canvas.selection, keysOf({0, 1}));
    click(noteE, Qt::ControlModifier);
    EXPECT_EQ(canvas.selection, keysOf({1}));
    EXPECT_TRUE(edits().empty());
    EXPECT_TRUE(batches().empty());

    // Dragging the note taken out moves it alone.
    drag(noteE, noteE + QPoint(static_cast<int>(960 * canvas.pixelsPerTick()), 0));
    ASSERT_EQ(batches().size(), 1u);
    EXPECT_EQ(batches()[0], (QList<PianoRollEdit>{record(PianoRollEdit::Move, 0, 0, 0, 64, 960, 0, 1920, 64, 960)}));
}

TEST_F(Gestures, DraggingSelectedNotesMovesThemAllBySnappedSteps)
{
    click(noteE);
    click(noteC, Qt::ShiftModifier);
    const int rows = static_cast<int>(2 * canvas.rowHeight());
    // The 1000 ticks snap to the nearest multiple of 480, which is 960, and two rows down lower
    // the pitch by 2. Both notes shift by the same amount: 960 to 1920 and 1920 to 2880, 64 to 62
    // and 60 to 58.
    drag(noteE, noteE + QPoint(static_cast<int>(1000 * canvas.pixelsPerTick()), rows));
    ASSERT_EQ(batches().size(), 1u);
    EXPECT_EQ(batches()[0], (QList<PianoRollEdit>{record(PianoRollEdit::Move, 0, 0, 0, 64, 960, 0, 1920, 62, 960),
                                                  record(PianoRollEdit::Move, 0, 1, 0, 60, 1920, 0, 2880, 58, 960)}));
    // The notes are to be selected again where they land.
    EXPECT_EQ(canvas.pendingSelection, (QList<quint64>{62ULL << 32 | 1920, 58ULL << 32 | 2880}));
    EXPECT_TRUE(edits().empty());
}

TEST_F(Gestures, ADragOfLessThanHalfAGridStepMovesNothing)
{
    click(noteE);
    // Half a step is 240 ticks. At a zoom of 1, where 960 ticks take 67.2 px, 12 px are about 171
    // ticks and snap back to 0. The note is selected, so a plain click would delete it; the empty
    // edit list shows that this still counts as a drag.
    drag(noteE, noteE + QPoint(12, 0));
    EXPECT_TRUE(batches().empty());
    EXPECT_TRUE(edits().empty());
}

TEST_F(Gestures, ADragThatWouldTakeANoteOffTheStringsBeepsAndMovesNothing)
{
    click(noteE);
    click(noteC, Qt::ShiftModifier);
    // The beep count keeps running across tests, so only the difference means anything.
    const int beeps = tesk::beepCount();
    // 21 rows down would put C4 at 60 - 21 = 39, below the low E at 40, while E4 would land on a
    // playable 43. One note that cannot go there stops the whole move, with a single beep.
    drag(noteE, noteE + QPoint(0, static_cast<int>(21 * canvas.rowHeight())));
    EXPECT_EQ(tesk::beepCount(), beeps + 1);
    EXPECT_TRUE(batches().empty());
    EXPECT_TRUE(edits().empty());
    EXPECT_TRUE(canvas.pendingSelection.isEmpty());
}

TEST_F(Gestures, DraggingANotesRightEndStretchesItAndBackToItsEndDoesNothing)
{
    const QRectF box = canvas.items()[0].rect;
    // Three pixels inside the right edge is close enough to grab the end of the bar instead of the
    // whole note.
    const QPoint end(static_cast<int>(box.right() - 3), static_cast<int>(box.center().y()));
    drag(end, end + QPoint(static_cast<int>(500 * canvas.pixelsPerTick()), 0));
    ASSERT_EQ(edits().size(), 1u);
    // For a resize the target tick is the new end, not a start: 1920 + 500 snaps to 960 + 3 x 480
    // = 2400. The length field still holds the old 960.
    EXPECT_EQ(edits()[0], record(PianoRollEdit::Resize, 0, 0, 0, 64, 960, 0, 2400, 64, 960));
    EXPECT_TRUE(batches().empty());

    // Stretched and brought back to where it ended: no edit.
    shown.recorder.edits.clear();
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, end);
    // The end travels out and returns before the release. What counts is where the button is let
    // go, so the moves in between must leave no edit behind.
    for (const int ticks : {500, 960, 0}) {
        const QPoint at = end + QPoint(static_cast<int>(ticks * canvas.pixelsPerTick()), 0);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), canvas.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&canvas, &move);
    }
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, end);
    EXPECT_TRUE(edits().empty());
}

TEST_F(Gestures, AStretchThatCollidesIsNotHandedOut)
{
    // A score of its own is needed because the notes of the fixture leave strings free. The low E
    // can only be played on string 6, which the chord occupies from 1920, exactly where the note
    // ends now.
    ShownView crowded([] {
        ScoreBuilder builder;
        // Six strings held for a half note from beat 2 leave no string for a longer low E.
        builder.bar()
            .beat(beat(duration(4), {note(6, 0)}))
            .beat(beat(duration(2), {note(1, 0), note(2, 0), note(3, 0), note(4, 0), note(5, 0), note(6, 2)}))
            .beat(rest(duration(4)));
        return scoreFrom(builder.document());
    }());
    crowded.showRowsFrom(72);
    const QRectF box = crowded.canvas().items()[0].rect;
    const QPoint end(static_cast<int>(box.right() - 3), static_cast<int>(box.center().y()));
    QTest::mousePress(&crowded.canvas(), Qt::LeftButton, Qt::NoModifier, end);
    const QPoint to = end + QPoint(static_cast<int>(600 * crowded.canvas().pixelsPerTick()), 0);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&crowded.canvas(), &move);
    QTest::mouseRelease(&crowded.canvas(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_TRUE(crowded.recorder.edits.empty());
}

TEST_F(Gestures, ARightDragSelectsByRectangleAddingWithShift)
{
    const QPoint aboveE = noteE + QPoint(-20, -10);
    drag(aboveE, noteE + QPoint(20, 5), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(canvas.selection, keysOf({0}));
    // This rectangle is 40 by 10 px. At a zoom of 1 the C4 bar measures 65.2 by 13 px, so touching
    // a note is enough to select it; it need not be enclosed.
    drag(noteC + QPoint(-20, -5), noteC + QPoint(20, 5), Qt::ShiftModifier, Qt::RightButton);
    EXPECT_EQ(canvas.selection, keysOf({0, 1}));
    EXPECT_EQ(canvas.cursorTick(), 960);
    // Without Shift the rectangle replaces the selection, and the cursor goes to the note it
    // picked.
    drag(noteC + QPoint(-20, -5), noteC + QPoint(20, 5), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(canvas.selection, keysOf({1}));
    EXPECT_EQ(canvas.cursorTick(), 1920);
    EXPECT_EQ(canvas.cursorPitch(), 60);
    // A right button drag must not end in the effects menu, which belongs to a right click without
    // movement.
    EXPECT_TRUE(shown.recorder.menus.empty());
    EXPECT_TRUE(edits().empty());
}

TEST_F(Gestures, ARightClickOnANoteAsksForTheEffectsMenuAndOnEmptySpaceKeepsTheSelection)
{
    click(noteE);
    click(shown.at(3840, 50), Qt::NoModifier, Qt::RightButton);
    EXPECT_TRUE(shown.recorder.menus.empty());
    EXPECT_EQ(canvas.selection, keysOf({0}));
    // C4 was not selected, so the click first makes it the selection, replacing E4; the menu is
    // asked for at the click's position on the screen.
    click(noteC, Qt::NoModifier, Qt::RightButton);
    ASSERT_EQ(shown.recorder.menus.size(), 1u);
    EXPECT_EQ(shown.recorder.menus[0], canvas.mapToGlobal(noteC));
    EXPECT_EQ(canvas.selection, keysOf({1}));
}

TEST_F(Gestures, KeysStepTheDurationEnterNotesAndMoveTheCursor)
{
    QTest::keyClick(&canvas, Qt::Key_Plus);
    QTest::keyClick(&canvas, Qt::Key_Equal);
    QTest::keyClick(&canvas, Qt::Key_Minus);
    QTest::keyClick(&canvas, Qt::Key_Minus, Qt::ControlModifier);
    // Plus and Equal both step up and Minus steps down. Minus with Ctrl leaves no entry, so four
    // key presses give three steps.
    EXPECT_EQ(shown.recorder.durationSteps, (std::vector<bool>{true, true, false}));

    click(shown.at(2880, 67));
    QTest::keyClick(&canvas, Qt::Key_Up);
    QTest::keyClick(&canvas, Qt::Key_Right);
    QCoreApplication::processEvents();
    // Right advances the cursor by one grid step, 2880 + 480 = 3360, and Up raises it by one
    // semitone.
    EXPECT_EQ(canvas.cursorTick(), 3360);
    EXPECT_EQ(canvas.cursorPitch(), 68);
    QTest::keyClick(&canvas, Qt::Key_7);
    ASSERT_EQ(edits().size(), 1u);
    // The digit does not set the pitch: the note takes 68 from the cursor, which would be fret 4
    // on the first string, and the length from the grid.
    EXPECT_EQ(edits()[0], insertAt(0, 3360, 68, 480));

    // Right at the end of the track asks for one more bar; refused, the cursor stays on the last tick.
    canvas.placeCursor(8400, 68);
    QTest::keyClick(&canvas, Qt::Key_Right);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.recorder.appendRequests, 1);
    // The track ends at 960 + 2 x 3840 = 8640, and one more step from 8400 would reach that, so
    // the cursor is held at 8639.
    EXPECT_EQ(canvas.cursorTick(), 8639);
}

TEST_F(Gestures, APressRightOfTheLastBarAsksForAnotherBar)
{
    // The canvas keeps empty room after the last bar, so a point 20 px past its end can still be
    // clicked.
    click(QPoint(static_cast<int>(canvas.endX()) + 20, noteE.y()));
    EXPECT_EQ(shown.recorder.appendRequests, 1);
}

TEST_F(Gestures, AFailingOwnerIsReportedAndEndsTheGesture)
{
    // Replaces the recorder's handler, so the delete asked for by the second click throws. The
    // view has to catch that itself, because an exception must not travel out through Qt's event
    // delivery; its text reaches the user as a warning.
    shown.view->editRequested = [](const PianoRollEdit&) { throw std::runtime_error("The note cannot go there."); };
    click(noteE);
    click(noteE);
    EXPECT_EQ(shown.recorder.warnings, (std::vector<QString>{"Piano Roll: The note cannot go there."}));
}

}
