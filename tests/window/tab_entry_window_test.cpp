// Tablature typed into the shown window as the window system delivers keys: digits reach tab entry unless an
// enabled action is bound to them, never inside a text field, two digits make one fret and one undo step, a fret the
// track cannot hold is refused with a beep and its limit, Right at the end adds rests and a bar, Shift+Right grows a
// range whether Shift was let go or not, a failing key is told in the status bar, the context menu's "Add Note" and
// the delete shortcut take the keys' road, the tuplet menu only chooses, New starts on the tablature, a save gives
// back every command, and the wheel scrolls the score wherever the pointer is except over the track list.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWheelEvent>

#include <functional>
#include <memory>

#include "editing/document_access.h"
#include "formats/gp/read_score.h"
#include "model/score.h"
#include "panels/fretboard.h"
#include "panels/panel_holders.h"
#include "panels/piano_keyboard.h"
#include "tests/common/voice_text.h"
#include "tests/model/score_builder.h"
#include "tests/window/key_events.h"
#include "tests/window/quiet_window.h"
#include "view/beep.h"
#include "view/score_page.h"
#include "view/score_scroll_area.h"
#include "window/main_window.h"
#include "window/status/track_overview.h"

namespace {

using namespace tesk::testing;
using tesk::Json;

// Runs the event loop for the whole of `ms` instead of stopping once the queue is empty, so that
// work put off by a timer or a posted event during an install or a focus change is done before the
// caller looks. Each call costs its full time, 50 ms by default.
void settleWindow(int ms = 50)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Bars of four quarter notes on string 1 of every track, fret = bar.
std::shared_ptr<tesk::Score> quarterBars(int tracks, int bars)
{
    ScoreBuilder builder;
    // Starts at 1 because the builder already brings its first track: quarterBars(1, n) adds none
    // here and still fills track 0.
    for (int t = 1; t < tracks; ++t)
        builder.track();
    for (int bar = 0; bar < bars; ++bar) {
        builder.bar();
        // The remainder keeps long scores within frets 0 to 19, so bar 20 starts again at fret 0.
        // String 1 therefore always carries a playable note, which the expected texts show as 1:0
        // in the first bar and 1:1 in the second.
        for (int t = 0; t < tracks; ++t)
            builder.onTrack(static_cast<std::size_t>(t)).beats(4, beat(duration(4), {note(1, bar % 20)}));
    }
    return std::make_shared<tesk::Score>(builder.take());
}

// Fixture with a shown, active window whose digit timer reads `now` instead of the real clock, so
// that pauses between digits are exact numbers. `folder` is declared before `window` and so
// outlives it, which matters because the window's settings file lies in that folder. Boxes the
// window would have shown end up in `messages`, and most tests expect that list to stay empty.
struct TypedWindow : ::testing::Test {
    QTemporaryDir folder;
    QStringList messages;
    std::unique_ptr<MainWindow> window;
    // Milliseconds on the digit timer's clock. It stands still unless a test moves it, however
    // long the event loop runs in between.
    std::int64_t now = 1000;

    void SetUp() override
    {
        window = quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), messages);
        window->entry.fretDigitTimer.clock = [this] { return now; };
        window->resize(1280, 900);
        window->show();
        window->activateWindow();
        // Activation arrives through the event loop, so it is waited for, up to five seconds. If
        // it fails here, the ASSERT keeps the test body from running, since keys would have no
        // active window to go to.
        const QDeadlineTimer deadline(5000);
        while (!window->isActiveWindow() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(window->isActiveWindow());
        focusScore();
    }

    // Gives the keys to the score page and checks that they really are there. The ASSERT leaves
    // only this function: called from a test body, a failure is recorded but the body goes on.
    void focusScore()
    {
        window->focusEditingView();
        settleWindow();
        ASSERT_EQ(QApplication::focusWidget(), window->scorePage);
    }

    // Replaces the score and puts the focus back on the page. The undo stack is empty afterwards,
    // which is why tests can compare labels() with the steps they made themselves.
    void install(std::shared_ptr<tesk::Score> score)
    {
        window->installScore(std::move(score), true);
        settleWindow();
        focusScore();
    }

    // Places the cursor without a key, so no undo step arises. Bars and beats count from 0,
    // strings from 1. A beat equal to the number of beats in the bar is the append position behind
    // the last one. The fields are plain data, so the sync call is needed for the other views to
    // follow.
    void cursorTo(int bar, int beat, int string = 1)
    {
        window->scorePage->cursorBar = bar;
        window->scorePage->cursorBeat = beat;
        window->scorePage->cursorString = string;
        window->syncViewsToCursor(false);
    }

    void digits(std::initializer_list<int> typed, int pauseMs = 300)
    {
        for (const int digit : typed) {
            // The clock moves before every digit, the first included, so the pause also separates
            // this call from the digits of the call before it.
            now += pauseMs;
            strokeDigit(window->scorePage, digit);
        }
    }

    // The voice as text, for example "4(1:0,3:7)" for a quarter with fret 0 on string 1 and fret 7
    // on string 3, or "r4" for a quarter rest. Beats are separated by spaces, and a bar without
    // beats gives an empty text.
    std::string bar(int index, int track = 0) const
    {
        return beatsText(tesk::editing::measureAt(window->score->document, track, index), 0);
    }

    // Texts of the commands on the undo stack, oldest first. The stack's index is not looked at,
    // so this tells which steps are stored, not which are applied.
    QStringList labels() const
    {
        QStringList texts;
        for (const auto& entry : window->undoStack.entries)
            texts << entry.command->text();
        return texts;
    }

    // One notch towards the user over the middle of a widget, as the window system would deliver it there.
    void wheelOver(QWidget* target, QPoint angle = QPoint(0, -120))
    {
        // The event is sent straight to the widget, with the same point given in local and in
        // global coordinates because a handler may use either. The pixel delta stays empty, so
        // only the angle says how far to scroll; 120 units are one notch.
        const QPoint local = target->rect().center();
        QWheelEvent wheel(QPointF(local), QPointF(target->mapToGlobal(local)), QPoint(), angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &wheel);
    }
};

TEST_F(TypedWindow, TwoDigitsWithinTheWindowMakeOneFretAndAPauseStartsANewOne)
{
    cursorTo(0, 0);
    // With the clock starting at 1000, the 1 comes at 1800 and the 2 at 2600, 800 ms apart and
    // still one fret. The 3 follows at 3500, 900 ms later, and stands alone. Had it been joined,
    // fret 123 would have been asked for.
    digits({1, 2}, 800);
    EXPECT_EQ(bar(0), "4(1:12)");
    digits({3}, 900);
    EXPECT_EQ(bar(0), "4(1:3)");
    EXPECT_EQ(labels(), (QStringList{"Enter fret", "Enter fret"})) << "the second digit replaces the first's step";
    EXPECT_EQ(QApplication::focusWidget(), window->scorePage);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(TypedWindow, ADigitBoundToAnEnabledActionRunsItOnceInsteadOfEnteringAFret)
{
    cursorTo(0, 0);
    digits({5});
    QAction* eighth = window->actions.value(QStringLiteral("Rhythm_Eighth"));
    ASSERT_NE(eighth, nullptr);
    eighth->setShortcut(QKeySequence(Qt::Key_8));
    window->refreshActionStates();
    ASSERT_TRUE(eighth->isEnabled());
    int runs = 0;
    QObject::connect(eighth, &QAction::triggered, [&runs] { ++runs; });

    // Two seconds after the 5, the 8 could not become fret 58 even if it reached tab entry. The
    // fret stays 5 and only the duration changes, which shows that the action ran and the digit
    // was not entered as well.
    digits({8}, 2000);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(bar(0), "8(1:5)");
    EXPECT_EQ(labels().last(), eighth->text());
    EXPECT_EQ(QApplication::focusWidget(), window->scorePage) << "the keys stay with the score";

    // A disabled action leaves its digit to the tablature.
    eighth->setEnabled(false);
    // No refresh of the action states may come between disabling the action and this key, as it
    // could enable the action again.
    digits({7}, 2000);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(bar(0), "8(1:7)");
}

TEST_F(TypedWindow, ADigitInASpinBoxIsTextAndTriggersNothing)
{
    QAction* eighth = window->actions.value(QStringLiteral("Rhythm_Eighth"));
    ASSERT_NE(eighth, nullptr);
    eighth->setShortcut(QKeySequence(Qt::Key_8));
    window->refreshActionStates();
    int runs = 0;
    QObject::connect(eighth, &QAction::triggered, [&runs] { ++runs; });
    auto* box = new QSpinBox;
    // The status bar becomes the box's parent and deletes it with the window.
    window->statusBar()->addPermanentWidget(box);
    box->show();
    box->setFocus();
    // With its text selected, the box replaces it by the typed 8. Otherwise the result would
    // depend on where the text cursor stood, and could be 80.
    box->selectAll();
    settleWindow();
    ASSERT_EQ(QApplication::focusWidget(), box);
    const std::string before = window->score->document.dump();

    strokeDigit(box, 8);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(box->value(), 8);
    EXPECT_EQ(window->score->document.dump(), before);
    EXPECT_TRUE(labels().isEmpty());
}

TEST_F(TypedWindow, RightAtTheEndOfTheScoreAddsRestsAndThenABar)
{
    install(quarterBars(1, 1));
    cursorTo(0, 3);
    window->scorePage->cursorBeat = 4;  // the append position: a full bar, so Right adds a bar
    // The first press finds the bar full, adds the second bar and goes to its start. The next two
    // each add a quarter rest there and step past it, so the cursor ends at beat 2, again an
    // append position.
    for (int press = 0; press < 3; ++press)
        strokeKey(window->scorePage, Qt::Key_Right);
    ASSERT_EQ(window->score->barCount, 2);
    EXPECT_EQ(window->scorePage->cursorBar, 1);
    EXPECT_EQ(bar(1), "r4 r4");
    EXPECT_EQ(window->scorePage->cursorBeat, 2);
    const QString insertAfter = window->actions.value(QStringLiteral("Bar_InsertAfter"))->text();
    EXPECT_EQ(labels(), (QStringList{insertAfter, "Add empty beat", "Add empty beat"}));
}

TEST_F(TypedWindow, RightAtAnIncompleteEndAddsTheLastRestAndTheNextBarAsOneStep)
{
    cursorTo(0, 0);
    // Half notes fill the bar in two presses. The first press adds r2, and the second adds the
    // other r2 and the following bar in one command. In the test before, the bar was already full,
    // so there the new bar was a step of its own under the Bar_InsertAfter name.
    window->entryDuration["value"] = 2;
    strokeKey(window->scorePage, Qt::Key_Right);
    strokeKey(window->scorePage, Qt::Key_Right);
    ASSERT_EQ(window->score->barCount, 2);
    EXPECT_EQ(bar(0), "r2 r2");
    EXPECT_EQ(window->scorePage->cursorBar, 1);
    EXPECT_EQ(window->scorePage->cursorBeat, 0);
    EXPECT_EQ(labels(), (QStringList{"Add empty beat", "Add empty beat and next bar"}));
    // One undo takes away both the bar and the rest that completed the first one, leaving the
    // single r2 of the first press.
    window->undoStack.undo();
    EXPECT_EQ(window->score->barCount, 1);
    EXPECT_EQ(bar(0), "r2");
}

TEST_F(TypedWindow, AKeyThatFailsIsToldInTheStatusBarAndChangesNothing)
{
    install(quarterBars(1, 1));
    tesk::Json document = window->score->document;
    // Erases the last of the four beats in a copy of the document, which is then installed as a
    // score of its own. Beat 3 thereby becomes the append position of a bar with a quarter
    // missing.
    document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"].erase(3);
    install(std::make_shared<tesk::Score>(std::move(document)));
    cursorTo(0, 3, 2);
    // A free position 20 ticks after the voice's end: no run of rests is that short.
    window->scorePage->rememberedTick = 960 + 3 * 960 + 20;
    // The remembered position belongs to a bar and a voice as well as a tick. The three remaining
    // quarters run from tick 960 to 3840, so the remembered 3860 leaves a gap of 20 ticks that
    // rests would have to fill.
    window->scorePage->rememberedBar = 0;
    window->scorePage->rememberedVoice = 0;
    const std::string before = window->score->document.dump();

    digits({5});
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("This voice position cannot be represented by GP5 rests."));
    EXPECT_EQ(window->score->document.dump(), before);
    EXPECT_TRUE(labels().isEmpty());
    // Cursor and free position stay put too, so a key that fails leaves the user where he was.
    EXPECT_EQ(window->scorePage->cursorBeat, 3);
    EXPECT_EQ(window->scorePage->rememberedTick, 960 + 3 * 960 + 20);
    EXPECT_TRUE(messages.isEmpty()) << "no box for a key: " << messages.join('\n').toStdString();
}

TEST_F(TypedWindow, AddNoteInTheContextMenuEntersItsFretAsTheDigitKeysDo)
{
    install(quarterBars(1, 1));
    cursorTo(0, 1, 3);
    QStringList offered;
    // Takes the place of showing the menu, which would wait for a user: the handler looks through
    // the finished menu and triggers an entry itself. It returns early when there is no fret
    // submenu, the case the second half of the test relies on.
    window->runContextMenu = [&](QMenu& menu, const QPoint&) {
        auto* frets = menu.findChild<QMenu*>(QStringLiteral("Context_Fret"));
        if (frets == nullptr)
            return;
        for (QAction* action : frets->actions())
            offered << action->objectName();
        if (QAction* seven = frets->findChild<QAction*>(QStringLiteral("Context_Fret_7")))
            seven->trigger();
    };
    // Sets up a first digit typed only 100 ms ago. A 7 from the keyboard would now make fret 17,
    // while the menu's 7 must stay 7.
    window->pendingFretDigit = 1;
    now += 100;
    window->showScoreContextMenu(QPoint(10, 10));
    // Frets 0 to 24, the open string included.
    EXPECT_EQ(offered.size(), 25);
    EXPECT_EQ(bar(0), "4(1:0) 4(1:0,3:7) 4(1:0) 4(1:0)") << "the menu's fret is not joined to a pending digit";
    EXPECT_EQ(labels(), QStringList{"Enter fret"});
    // Both fields must be back at -1, or the menu's choice would carry over into the next digit
    // key.
    EXPECT_EQ(window->forcedFret, -1);
    EXPECT_EQ(window->pendingFretDigit, -1);

    // Over a range the menu offers no fret.
    strokeKey(window->scorePage, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_TRUE(window->scorePage->selectionActive);
    // The handler is still installed and appends to this list, so the 25 names of the first menu
    // have to go before the second is judged.
    offered.clear();
    window->showScoreContextMenu(QPoint(10, 10));
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(labels(), QStringList{"Enter fret"});
}

TEST_F(TypedWindow, DeleteOverARangeRemovesTheSelectedBeatsAsOneStep)
{
    install(quarterBars(1, 2));
    cursorTo(0, 1);
    // The first Shift+Right selects the cursor's own beat without leaving it, and the second takes
    // in the next one. Beats 1 and 2 are therefore selected, two of the four remain, and the
    // cursor returns to beat 1, where the range began.
    strokeKey(window->scorePage, Qt::Key_Right, Qt::ShiftModifier);
    strokeKey(window->scorePage, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_TRUE(window->scorePage->selectionActive);
    strokeKey(window->scorePage, Qt::Key_Delete);
    EXPECT_EQ(bar(0), "4(1:0) 4(1:0)");
    // The gap is not closed from the next bar: bar 1 keeps its four beats and bar 0 is left half
    // full.
    EXPECT_EQ(bar(1), "4(1:1) 4(1:1) 4(1:1) 4(1:1)");
    EXPECT_EQ(labels(), QStringList{"Delete selected beats"});
    EXPECT_FALSE(window->scorePage->selectionActive);
    EXPECT_EQ(window->scorePage->cursorBeat, 1);
}

TEST_F(TypedWindow, ARiffTypedIntoABlankScoreSavesVerifiedAndReadsBackAsTyped)
{
    cursorTo(0, 0, 3);
    const auto right = [&] { strokeKey(window->scorePage, Qt::Key_Right); };
    // Minus doubles the entry duration from a quarter to a half, and the two Plus presses below
    // halve it twice, to a quarter and then an eighth. One half and four eighths fill the first
    // bar exactly, so the last Right opens a second bar.
    strokeKey(window->scorePage, Qt::Key_Minus);  // a half note to start
    digits({5});
    right();
    strokeKey(window->scorePage, Qt::Key_Plus);
    strokeKey(window->scorePage, Qt::Key_Plus);  // then eighths
    digits({7});
    right();
    strokeKey(window->scorePage, Qt::Key_Up);
    digits({1, 0}, 200);
    right();
    // The dead note comes out as x10: it takes over fret 10 from the note before it on string 2.
    // O, pressed further down, puts the 3 in parentheses.
    strokeKey(window->scorePage, Qt::Key_X);
    right();
    digits({3});
    strokeKey(window->scorePage, Qt::Key_O);
    right();
    ASSERT_EQ(window->score->barCount, 2);
    digits({0});
    strokeKey(window->scorePage, Qt::Key_Down);
    // Only 300 ms after the 0, close enough for a second digit, but the cursor has moved down to
    // string 3 in between. The 2 is therefore a fret of its own in the same beat.
    digits({2});
    EXPECT_EQ(bar(0), "2(3:5) 8(3:7) 8(2:10) 8(2:x10) 8(2:(3))");
    EXPECT_EQ(bar(1), "8(2:0,3:2)");
    ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    const QString path = folder.filePath(QStringLiteral("riff.gp5"));
    window->saveTo(path);
    const QDeadlineTimer deadline(30000);
    // saveTo can return while the save is still running, so events are processed until `saving`
    // clears. After 30 seconds the loop gives up and the checks below decide.
    while (window->saving && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // Reads the file directly instead of opening it in the window, so the comparison is between
    // what was written and what the window still holds.
    const tesk::Score reread(tesk::gp::readFile(path));
    ASSERT_EQ(reread.barCount, 2);
    EXPECT_EQ(beatsText(tesk::editing::measureAt(reread.document, 0, 0), 0), bar(0));
    EXPECT_EQ(beatsText(tesk::editing::measureAt(reread.document, 0, 1), 0), bar(1));
}

// Shift+Right as the window system delivers it: Shift goes down (itself a key press with the Shift modifier) and,
// when `release`, comes up again after the arrow.
void shiftRight(QWidget* page, bool release)
{
    QWindow* handle = page->window()->windowHandle();
    if (release)
        qt_handleKeyEvent(handle, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, QString(), false, 1);
    // The arrow carries the Shift modifier in both cases. Without `release` the caller holds Shift
    // down itself, pressing it once before the first arrow and letting it go after the last.
    strokeKey(page, Qt::Key_Right, Qt::ShiftModifier);
    if (release)
        qt_handleKeyEvent(handle, QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, QString(), false, 1);
    QCoreApplication::processEvents();
}

TEST_F(TypedWindow, ShiftRightGrowsTheRangeFromItsAnchorWhetherShiftWasLetGoOrNot)
{
    install(quarterBars(1, 3));
    for (const bool release : {true, false}) {
        // The range left by the first round must be gone before the second starts, or the new
        // presses would extend it instead of setting a new anchor.
        strokeKey(window->scorePage, Qt::Key_Escape);
        cursorTo(0, 1);
        if (!release)
            qt_handleKeyEvent(window->windowHandle(), QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, QString(),
                              false, 1);
        // Press one selects beat 1.2 itself, and each further press adds a beat: 1.3, 1.4 and,
        // across the bar line, 2.1. The cursor ends on the last beat selected, bar 1 and beat 0
        // when counted from 0.
        for (int press = 0; press < 4; ++press)
            shiftRight(window->scorePage, release);
        if (!release)
            qt_handleKeyEvent(window->windowHandle(), QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, QString(),
                              false, 1);
        QCoreApplication::processEvents();

        ASSERT_TRUE(window->scorePage->selectionActive) << "release " << release;
        QStringList selected;
        for (int bar = 0; bar < 3; ++bar)
            for (std::size_t beat = 0; beat < 4; ++beat)
                if (window->scorePage->selectionContains(bar, window->score->tracks[0].measures[bar].beats[beat].start))
                    selected << QStringLiteral("%1.%2").arg(bar + 1).arg(beat + 1);
        EXPECT_EQ(selected, (QStringList{"1.2", "1.3", "1.4", "2.1"})) << "release " << release;
        EXPECT_EQ(window->scorePage->cursorBar, 1);
        EXPECT_EQ(window->scorePage->cursorBeat, 0);
    }
}

// Each first digit is a valid fret and is entered at once; the refusal comes with the digit that
// passes 24. For 99 on string 1 the fret goes from 0 to 9 and then back to 0, because the step of
// the first digit is withdrawn as well. With 1, 2, 3 the fret is already 12 when the 3 turns it
// into 123.
TEST_F(TypedWindow, AFretTheTrackCannotHoldIsRefusedWholeWithABeepAndItsLimit)
{
    struct Case {
        const char* name;
        int string;
        std::initializer_list<int> digits;
        const char* message;
    };
    const Case cases[] = {
        {"25 on 24 frets", 3, {2, 5}, "Fret 25 is beyond the 24 frets of this track."},
        {"99 on the high string", 1, {9, 9}, "Fret 99 is beyond the 24 frets of this track."},
        {"a third digit", 1, {1, 2, 3}, "Fret 123 is beyond the 24 frets of this track."},
        {"87 on the low string", 6, {8, 7}, "Fret 87 is beyond the 24 frets of this track."},
    };
    for (const Case& c : cases) {
        install(quarterBars(1, 1));
        cursorTo(0, 1, c.string);
        const std::string before = window->score->document.dump();
        // The counter runs on across cases, so only the difference counts: one beep for a refused
        // fret, however many digits led to it.
        const int beeps = tesk::beepCount();
        digits(c.digits, 200);
        EXPECT_EQ(window->score->document.dump(), before) << c.name;
        EXPECT_TRUE(labels().isEmpty()) << c.name << ": " << labels().join(", ").toStdString();
        // Withdrawing the first digit must not leave it behind as something to redo.
        EXPECT_FALSE(window->actions.value(QStringLiteral("Edit_Redo"))->isEnabled()) << c.name;
        EXPECT_EQ(tesk::beepCount(), beeps + 1) << c.name;
        EXPECT_EQ(window->statusBar()->currentMessage(), QLatin1String(c.message)) << c.name;
        const auto* shown = window->statusBar()->findChild<QLabel*>(QStringLiteral("StatusMessage"));
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisible()) << c.name;
        // Being visible is not enough, since a label squeezed by the layout still counts as
        // visible. At least half of the text's width must have room.
        EXPECT_GT(shown->width(), shown->fontMetrics().horizontalAdvance(shown->text()) / 2) << c.name;
        EXPECT_EQ(shown->text(), QLatin1String(c.message)) << c.name;
    }
    // The limit itself is a fret, one step named after the command.
    install(quarterBars(1, 1));
    cursorTo(0, 1, 3);
    digits({2, 4}, 200);
    EXPECT_EQ(bar(0), "4(1:0) 4(1:0,3:24) 4(1:0) 4(1:0)");
    EXPECT_EQ(labels(), QStringList{"Enter fret"});
}

TEST_F(TypedWindow, TenIsOneUndoStepAndUndoAndRedoAreNamedAfterTheirSteps)
{
    install(quarterBars(1, 1));
    cursorTo(0, 2, 2);
    const std::string before = window->score->document.dump();
    digits({1, 0}, 200);
    EXPECT_EQ(bar(0), "4(1:0) 4(1:0) 4(1:0,2:10) 4(1:0)");
    EXPECT_EQ(labels(), QStringList{"Enter fret"});

    QAction* undo = window->actions.value(QStringLiteral("Edit_Undo"));
    QAction* redo = window->actions.value(QStringLiteral("Edit_Redo"));
    // The menu text keeps its mnemonic ampersand and the tool tip has none. With nothing to undo
    // or redo, the text falls back to the bare word.
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Enter fret"));
    EXPECT_EQ(undo->toolTip(), QStringLiteral("Undo Enter fret"));
    EXPECT_EQ(redo->text(), QStringLiteral("&Redo"));
    undo->trigger();
    EXPECT_EQ(window->score->document.dump(), before) << "one Undo takes back both digits";
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo"));
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(redo->text(), QStringLiteral("&Redo Enter fret"));
    EXPECT_EQ(redo->toolTip(), QStringLiteral("Redo Enter fret"));
    redo->trigger();
    EXPECT_EQ(bar(0), "4(1:0) 4(1:0) 4(1:0,2:10) 4(1:0)");

    QAction* insert = window->actions.value(QStringLiteral("Bar_Insert"));
    ASSERT_NE(insert, nullptr);
    insert->trigger();
    // The step is named after the action's text without its ampersand, otherwise the Undo entry
    // would contain two mnemonics.
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo ") + insert->text().remove(QLatin1Char('&')));
}

TEST_F(TypedWindow, TheTupletMenuChoosesWhatSlashAppliesAndLeavesTheNoteAlone)
{
    install(quarterBars(1, 1));
    cursorTo(0, 0);
    auto* quintuplet = window->findChild<QAction*>(QStringLiteral("TupletChoice_5"));
    ASSERT_NE(quintuplet, nullptr);
    ASSERT_TRUE(quintuplet->isEnabled());
    const std::string before = window->score->document.dump();
    quintuplet->trigger();
    EXPECT_EQ(window->score->document.dump(), before);
    EXPECT_TRUE(labels().isEmpty());
    EXPECT_TRUE(quintuplet->isChecked());

    // Slash applies the chosen 5:4 to the beat at the cursor only; fret, string and the other
    // three beats stay as they were.
    strokeKey(window->scorePage, Qt::Key_Slash, Qt::NoModifier, QStringLiteral("/"));
    EXPECT_EQ(bar(0), "4/5:4(1:0) 4(1:0) 4(1:0) 4(1:0)");
    EXPECT_EQ(labels().size(), 1);
}

TEST_F(TypedWindow, NewPutsAVisibleCursorOnTheTablaturesFirstStringAndBeat)
{
    install(quarterBars(1, 2));
    cursorTo(1, 2, 4);
    // Last worked on the standard staff, far below it.
    window->scorePage->cursorInNotation = true;
    window->scorePage->cursorStep = -40;
    QAction* fileNew = window->actions.value(QStringLiteral("File_New"));
    ASSERT_NE(fileNew, nullptr);
    fileNew->trigger();
    settleWindow();

    EXPECT_FALSE(window->scorePage->cursorInNotation);
    EXPECT_EQ(window->scorePage->cursorBar, 0);
    EXPECT_EQ(window->scorePage->cursorBeat, 0);
    EXPECT_EQ(window->scorePage->cursorString, 1);
    EXPECT_FALSE(window->scorePage->cursorRect().isEmpty()) << "the cursor is drawn";
    EXPECT_EQ(QApplication::focusWidget(), window->scorePage);
    digits({5}, 2000);
    EXPECT_EQ(bar(0), "4(1:5)");
}

// Whether each action, tool button and instrument panel of the window can be used now, by name.
QStringList availability(MainWindow& window)
{
    QStringList states;
    const auto add = [&states](const QString& name, bool enabled) {
        states << name + (enabled ? QStringLiteral(" on") : QStringLiteral(" off"));
    };
    // File_Save is left out because a save rightly changes it. Buttons are listed under their
    // action's name but with their own state, so a button that differs from its action is noticed.
    // The lists are compared by position, which works as long as the window's children stay the
    // same.
    for (const QAction* action : window.findChildren<QAction*>())
        if (!action->objectName().isEmpty() && action->objectName() != QLatin1String("File_Save"))
            add(action->objectName(), action->isEnabled());
    for (const QToolButton* button : window.findChildren<QToolButton*>())
        if (button->defaultAction() != nullptr && button->defaultAction()->objectName() != QLatin1String("File_Save"))
            add(QStringLiteral("button ") + button->defaultAction()->objectName(), button->isEnabled());
    add(QStringLiteral("Fretboard"), window.fretboardPanel->fretboard->isEnabled());
    add(QStringLiteral("PianoKeyboard"), window.keyboardPanel->keyboard->isEnabled());
    return states;
}

TEST_F(TypedWindow, SavingGivesBackEveryCommandItHeld)
{
    install(quarterBars(1, 2));
    cursorTo(0, 1, 2);
    digits({5});
    settleWindow();
    const QStringList before = availability(*window);
    ASSERT_TRUE(before.contains(QStringLiteral("Tools_Transpose on")));
    ASSERT_TRUE(before.contains(QStringLiteral("Fretboard on")));

    const QString path = folder.filePath(QStringLiteral("saved.gp5"));
    // Answers for the file dialog, as the installed score has no file yet.
    window->chooseScoreFile = [path](bool, const QString&) { return path; };
    QAction* save = window->actions.value(QStringLiteral("File_Save"));
    ASSERT_TRUE(save->isEnabled());
    int refreshes = 0;
    window->actionStatesRefreshed = [&refreshes] { ++refreshes; };
    save->trigger();
    // Checked before any further events are processed, so this is the refresh that takes the
    // commands away. The second one, which gives them back, comes from the event loop when the
    // save ends.
    EXPECT_EQ(refreshes, 1) << "as the save starts";
    const QDeadlineTimer deadline(30000);
    while (window->saving && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    settleWindow();
    EXPECT_EQ(refreshes, 2) << "once more as it ends";
    ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(save->isEnabled()) << "nothing left to save";

    const QStringList after = availability(*window);
    QStringList changed;
    // The shorter length bounds the loop, so lists of different size are not read past their end;
    // the size check afterwards reports the difference.
    for (qsizetype i = 0; i < std::min(before.size(), after.size()); ++i)
        if (before[i] != after[i])
            changed << before[i] + QStringLiteral(" -> ") + after[i];
    EXPECT_EQ(before.size(), after.size());
    EXPECT_TRUE(changed.isEmpty()) << changed.join('\n').toStdString();

    // A click on the fretboard enters its note at once.
    window->clickFretboardNote(3, 2);
    EXPECT_EQ(labels().size(), 2);
}

TEST_F(TypedWindow, EachEditRefreshesTheActionsOnceAndLeavesThemAsAFullRefreshWould)
{
    install(quarterBars(1, 4));
    int refreshes = 0;
    window->actionStatesRefreshed = [&refreshes] { ++refreshes; };
    struct Edit {
        const char* name;
        int bar;
        int beat;
        std::function<void()> run;
    };
    // Makes a closure that runs a command by its id. Only the pointer is kept, which holds because
    // the ids are string literals.
    const auto command = [this](const char* id) {
        return [this, id] { window->dispatch(QString::fromLatin1(id), QString::fromLatin1(id)); };
    };
    // The order matters, as each edit works on what the ones before it left: Undo takes back the
    // inserted bar and Redo brings it in again.
    const Edit edits[] = {
        {"a digit", 1, 0, [this] { digits({5}); }},
        {"X for a dead note", 1, 1, [this] { strokeKey(window->scorePage, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")); }},
        {"Delete on the note", 1, 2, [this] { strokeKey(window->scorePage, Qt::Key_Delete); }},
        {"a rest at the cursor", 1, 3, command("Rhythm_Rest")},
        {"an eighth at the cursor", 2, 0, command("Rhythm_Eighth")},
        {"the beat deleted", 2, 2, command("Beat_Delete")},
        {"a bar inserted", 3, 0, command("Bar_Insert")},
        {"Undo", 3, 0, command("Edit_Undo")},
        {"Redo", 3, 0, command("Edit_Redo")},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        cursorTo(edit.bar, edit.beat);
        settleWindow();
        const std::size_t steps = window->undoStack.entries.size();
        const int index = window->undoStack.index;
        // Reset only after the cursor has moved and the window has settled, so refreshes caused by
        // the move are not counted against the edit.
        refreshes = 0;
        edit.run();
        // Undo and Redo move the index but can leave the number of entries as it was, so either
        // change counts as an edit.
        EXPECT_TRUE(window->undoStack.entries.size() != steps || window->undoStack.index != index) << "no edit";
        EXPECT_EQ(refreshes, 1);
        const QStringList coalesced = availability(*window);
        window->refreshActionStates();
        EXPECT_EQ(coalesced, availability(*window));
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(TypedWindow, TheWheelScrollsTheScoreWhereverThePointerIsAndTheRowsOverTheTrackList)
{
    install(quarterBars(14, 60));
    QScrollBar* score = window->scrollArea->verticalScrollBar();
    QScrollBar* rows = window->trackOverview->verticalScrollBar();
    ASSERT_GT(score->maximum(), 0);
    ASSERT_GT(rows->maximum(), 0) << "fourteen tracks must run past the track list";

    // Sent to the viewport, the child of a scroll area that lies under the pointer. The overview
    // passes a vertical notch on to the score and keeps its own rows where they are.
    wheelOver(window->trackOverview->viewport());
    EXPECT_GT(score->value(), 0) << "over the overview";
    EXPECT_EQ(rows->value(), 0);

    const int scrolled = score->value();
    wheelOver(window->statusBar());
    EXPECT_GT(score->value(), scrolled) << "over the status bar";

    const int kept = score->value();
    wheelOver(window->trackTable->viewport());
    // One notch moves three rows. The value is read from the overview's scroll bar although the
    // wheel turned over the track table, so this also checks that the two scroll together.
    EXPECT_EQ(rows->value(), 3 * window->trackTable->verticalHeader()->defaultSectionSize());
    EXPECT_EQ(score->value(), kept);

    QScrollBar* columns = window->trackOverview->horizontalScrollBar();
    ASSERT_GT(columns->maximum(), 0);
    wheelOver(window->statusBar(), QPoint(-120, 0));
    EXPECT_EQ(columns->value(), 3 * columns->singleStep()) << "a sideways wheel moves the overview";
    EXPECT_EQ(score->value(), kept);
}

}
