// The range selection after bars are deleted, cut, pasted or inserted, and after the edit's Undo and Redo, as a user
// meets it in the shown window: clicks on the page, Shift+arrows, digits and Del typed, menu commands. Nothing shown
// selected leaves nothing that the next key picks up: the next Shift+arrow starts at the cursor, so Copy offers the
// cursor's bar and Del removes the beat under it. Delete Bar takes every bar a range reaches, in one undo step.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/gp/read_score.h"
#include "model/score.h"
#include "tests/common/corpus_folder.h"
#include "tests/common/modal_script.h"
#include "tests/window/event_settling.h"
#include "tests/window/key_events.h"
#include "tests/window/quiet_window.h"
#include "view/score_page.h"
#include "window/main_window.h"

namespace {

using namespace tesk::testing;
using tesk::Json;

struct SelectionAfterBarEdits : ::testing::Test {
    QTemporaryDir folder;
    QStringList messages;
    std::unique_ptr<MainWindow> window;
    std::int64_t now = 1000;

    void SetUp() override
    {
        window = quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), messages);
        window->entry.fretDigitTimer.clock = [this] { return now; };
        window->resize(1280, 900);
        ASSERT_TRUE(showActive(*window));
    }

    // A score of the corpus, read in place, on its first track.
    void open(const char* file)
    {
        const QString path = corpusFolder() + QLatin1Char('/') + QLatin1String(file);
        window->installScore(std::make_shared<tesk::Score>(tesk::gp::readScore(path)), true);
        QCoreApplication::processEvents();
        window->selectTrack(0);
        window->focusEditingView();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), window->scorePage);
    }

    ScorePage& page() const { return *window->scorePage; }
    int bars() const { return window->score->barCount; }
    std::string bytes() const { return window->score->document.dump(); }

    // A left click where the page draws the beat (bars and beats from 1), on the first string.
    void click(int bar, int beat = 1)
    {
        ScorePage& shown = page();
        const int wasBar = shown.cursorBar;
        const int wasBeat = shown.cursorBeat;
        shown.cursorBar = bar - 1;
        shown.cursorBeat = beat - 1;
        shown.cursorString = 1;
        const QPointF at = shown.toWidgetRect(shown.cursorRect()).center();
        shown.cursorBar = wasBar;
        shown.cursorBeat = wasBeat;
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, shown.mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&shown, &event);
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(shown.cursorBar, bar - 1);
        ASSERT_EQ(shown.cursorBeat, beat - 1);
        ASSERT_FALSE(shown.selectionActive);
    }

    // A left-button drag from the first beat of one bar to the first beat of another (bars from 1).
    void drag(int fromBar, int toBar)
    {
        ScorePage& shown = page();
        const auto beatPoint = [&shown](int bar) {
            shown.cursorBar = bar - 1;
            shown.cursorBeat = 0;
            shown.cursorString = 1;
            return shown.toWidgetRect(shown.cursorRect()).center();
        };
        const QPointF from = beatPoint(fromBar);
        const QPointF to = beatPoint(toBar);
        const struct {
            QEvent::Type type;
            QPointF at;
            Qt::MouseButton button;
            Qt::MouseButtons held;
        } events[] = {{QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton},
                      {QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton},
                      {QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton}};
        for (const auto& each : events) {
            QMouseEvent event(each.type, each.at, shown.mapToGlobal(each.at), each.button, each.held, Qt::NoModifier);
            QCoreApplication::sendEvent(&shown, &event);
        }
        QCoreApplication::processEvents();
        ASSERT_TRUE(shown.selectionActive);
        ASSERT_EQ(shown.cursorBar, fromBar - 1);
    }

    void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            strokeKey(window->scorePage, code, modifiers);
    }
    void shiftArrows(int code, int times) { key(code, Qt::ShiftModifier, times); }
    void barSteps(int code, int times) { key(code, Qt::ShiftModifier | Qt::ControlModifier, times); }
    void type(int digit)
    {
        now += 2000;
        strokeDigit(window->scorePage, digit);
    }

    void dispatch(const char* id) { window->dispatch(QLatin1String(id), QLatin1String(id)); }

    // The bars (from 1) that Edit ▸ Copy offers in its dialog, which is cancelled.
    std::pair<int, int> copyOffers()
    {
        std::pair<int, int> offered{-1, -1};
        window->modalRunner.setScript([&offered](QDialog& dialog) {
            offered = {widgetNamed<QSpinBox>(dialog, QStringLiteral("FirstBar")).value(),
                       widgetNamed<QSpinBox>(dialog, QStringLiteral("LastBar")).value()};
            press(dialog, QDialogButtonBox::Cancel);
        });
        dispatch("Edit_Copy");
        window->modalRunner.setScript({});
        return offered;
    }

    // Runs the bar dialog of a command (Cut, Paste) and answers it with OK, a placement chosen for a paste.
    void throughBarDialog(const char* id, const char* choice = nullptr)
    {
        window->modalRunner.setScript([choice](QDialog& dialog) {
            if (choice != nullptr)
                widgetNamed<QRadioButton>(dialog, QLatin1String(choice)).setChecked(true);
            press(dialog, QDialogButtonBox::Ok);
        });
        dispatch(id);
        window->modalRunner.setScript({});
    }

    const Json& measure(int bar, int track = 0) const
    {
        return window->score->document["song"]["tracks"][static_cast<std::size_t>(track)]["measures"]
                                      [static_cast<std::size_t>(bar - 1)];
    }
    std::size_t beatCount(int bar) const { return measure(bar)["voices"][0]["beats"].size(); }
    // The bar's first voice as string:fret of each note, beat after beat.
    std::string frets(int bar) const
    {
        std::string text;
        for (const Json& beat : measure(bar)["voices"][0]["beats"]) {
            text += '|';
            for (const Json& note : beat["notes"])
                text += ' ' + note["string"].dump() + ':' + note["value"].dump();
        }
        return text;
    }
};

// After each edit the page shows nothing selected, and the next Shift+Ctrl+Right selects the cursor's bar alone, which
// Copy offers. serenade.gp5 has 78 bars.
TEST_F(SelectionAfterBarEdits, TheNextBarSelectionStartsAtTheCursorAfterBarsWentOrCameBack)
{
    struct Case {
        const char* name;
        std::function<void()> steps;
        int barsAfter;
        int cursorBar;  // from 1, where the next bar selection starts and all it covers
    };
    const Case cases[] = {
        // Bar 2 pasted before bar 30, then bars 10-11 selected: Undo takes the pasted bar out and the cursor back to
        // bar 30.
        {"Undo of a paste before bar 30 with bars 10-11 selected", [&] {
             click(2);
             throughBarDialog("Edit_Copy");
             click(30);
             throughBarDialog("Edit_Paste", "PasteBeforeSelection");
             ASSERT_EQ(bars(), 79);
             click(10);
             barSteps(Qt::Key_Right, 2);
             dispatch("Edit_Undo");
         },
         78, 30},
        // The Cut dialog offers the bars selected, 20-21; bar 20 holds the old bar 22.
        {"Cut of bars 20-21", [&] {
             click(20);
             barSteps(Qt::Key_Right, 2);
             throughBarDialog("Edit_Cut");
         },
         76, 20},
        // Bars 10-11 selected go with Delete Bar; bar 10 holds the old bar 12.
        {"Delete Bar over bars 10-11", [&] {
             click(10);
             barSteps(Qt::Key_Right, 2);
             dispatch("Bar_Delete");
         },
         76, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open("gp5/serenade.gp5");
        c.steps();
        ASSERT_EQ(bars(), c.barsAfter);
        EXPECT_EQ(page().cursorBar, c.cursorBar - 1);
        EXPECT_FALSE(page().selectionActive) << "nothing shows as selected";
        type(5);
        barSteps(Qt::Key_Right, 1);
        EXPECT_EQ(copyOffers(), std::make_pair(c.cursorBar, c.cursorBar));
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    }
}

// Del after a bar edit, or after its Undo, with a beat selected by one Shift+arrow: the one beat under the cursor goes
// and no beat of another bar.
TEST_F(SelectionAfterBarEdits, DelRemovesTheBeatUnderTheCursorAfterBarsWentOrCameBack)
{
    struct Case {
        const char* name;
        std::function<void()> steps;
        int barsAfter;
        int cursorBar;         // from 1, with the cursor on its first beat
        int beatsBefore;       // in the cursor's bar, before Del
        int key;               // the Shift+arrow before Del
    };
    const Case cases[] = {
        // The last bar's one beat selected and the bar deleted, bar 77's first two beats selected, then Undo: the
        // cursor is back on bar 78, whose one beat goes.
        {"Undo of Delete Bar on the last bar", [&] {
             click(78);
             shiftArrows(Qt::Key_Right, 1);
             key(Qt::Key_Delete, Qt::ControlModifier);
             ASSERT_EQ(bars(), 77);
             shiftArrows(Qt::Key_Right, 2);
             key(Qt::Key_Z, Qt::ControlModifier);
         },
         78, 78, 1, Qt::Key_Left},
        // From bar 10's third beat back to bar 9's eighth: Delete Bar takes bars 9-10, and bar 9 holds the old bar 11
        // of seven beats.
        {"Delete Bar over bars 9-10 selected by beats", [&] {
             click(10, 3);
             shiftArrows(Qt::Key_Right, 1);
             shiftArrows(Qt::Key_Left, 4);
             dispatch("Bar_Delete");
         },
         76, 9, 7, Qt::Key_Right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open("gp5/serenade.gp5");
        c.steps();
        ASSERT_EQ(bars(), c.barsAfter);
        ASSERT_EQ(page().cursorBar, c.cursorBar - 1);
        ASSERT_EQ(page().cursorBeat, 0);
        EXPECT_FALSE(page().selectionActive) << "nothing shows as selected";
        if (c.key == Qt::Key_Right)
            type(5);
        std::vector<std::size_t> before;
        for (int bar = 1; bar <= bars(); ++bar)
            before.push_back(beatCount(bar));
        ASSERT_EQ(before[static_cast<std::size_t>(c.cursorBar - 1)], static_cast<std::size_t>(c.beatsBefore));
        shiftArrows(c.key, 1);
        key(Qt::Key_Delete);
        std::vector<std::size_t> expected = before;
        --expected[static_cast<std::size_t>(c.cursorBar - 1)];
        std::vector<std::size_t> after;
        for (int bar = 1; bar <= bars(); ++bar)
            after.push_back(beatCount(bar));
        EXPECT_EQ(after, expected);
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    }
}

// effects.gp4, bars 2-3 dragged over with the cursor on bar 2: Insert Bar puts an empty bar before bar 2 and turns
// the selection off, as its Undo and Redo do with bars 3-4 dragged over; Copy offers the cursor's bar each time.
TEST_F(SelectionAfterBarEdits, InsertBarItsUndoAndRedoTurnTheSelectionOff)
{
    open("gp4/effects.gp4");
    const std::string original = bytes();
    drag(2, 3);
    ASSERT_EQ(copyOffers(), std::make_pair(2, 3)) << "the selection dragged";
    dispatch("Bar_Insert");
    ASSERT_EQ(bars(), 33);
    EXPECT_EQ(beatCount(2), 0U) << "the new bar";
    EXPECT_EQ(page().cursorBar, 1);
    EXPECT_EQ(copyOffers(), std::make_pair(2, 2));

    drag(3, 4);
    dispatch("Edit_Undo");
    ASSERT_EQ(bytes(), original);
    EXPECT_EQ(page().cursorBar, 1);
    EXPECT_EQ(copyOffers(), std::make_pair(2, 2));
    barSteps(Qt::Key_Right, 1);
    EXPECT_EQ(copyOffers(), std::make_pair(2, 2)) << "the next selection starts at the cursor";

    drag(3, 4);
    dispatch("Edit_Redo");
    ASSERT_EQ(bars(), 33);
    EXPECT_EQ(page().cursorBar, 1);
    EXPECT_EQ(copyOffers(), std::make_pair(2, 2));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// serenade.gp5, bars 2-3 selected by a drag or by Shift+Ctrl+Right, deleted from the Bar menu, with Ctrl+Delete or
// from the context menu's "Delete Bars": 76 bars are left, bar 2 holds the old bar 4 with the cursor on it, and one
// Undo gives the score back. A range over every bar is refused: nothing changes and nothing is said.
TEST_F(SelectionAfterBarEdits, DeleteBarTakesEveryBarTheRangeReachesInOneStep)
{
    enum class From { Menu, Key, ContextMenu };
    struct Case {
        const char* name;
        bool dragged;
        From from;
    };
    const Case cases[] = {
        {"dragged, Bar menu", true, From::Menu},
        {"Shift+Ctrl+Right, Bar menu", false, From::Menu},
        {"dragged, Ctrl+Delete", true, From::Key},
        {"Shift+Ctrl+Right, context menu", false, From::ContextMenu},
    };
    const auto deleteBars = [this](From from) {
        if (from == From::Menu) {
            dispatch("Bar_Delete");
        } else if (from == From::Key) {
            key(Qt::Key_Delete, Qt::ControlModifier);
        } else {
            QStringList chosen;
            window->runContextMenu = [&chosen](QMenu& menu, const QPoint&) {
                if (auto* entry = menu.findChild<QAction*>(QStringLiteral("Context_Bar_Delete"))) {
                    chosen << entry->text();
                    entry->trigger();
                }
            };
            const QPoint at = page().rect().center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, page().mapToGlobal(at));
            QCoreApplication::sendEvent(&page(), &event);
            window->runContextMenu = nullptr;
            EXPECT_EQ(chosen, QStringList({"Delete Bars"}));
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open("gp5/serenade.gp5");
        const std::string original = bytes();
        const std::string fourth = frets(4);
        const std::size_t steps = window->undoStack.entries.size();
        if (c.dragged) {
            drag(2, 3);
        } else {
            click(2);
            barSteps(Qt::Key_Right, 2);
        }
        ASSERT_EQ(copyOffers(), std::make_pair(2, 3));
        deleteBars(c.from);
        ASSERT_EQ(bars(), 76);
        EXPECT_EQ(frets(2), fourth) << "bar 2 holds the old bar 4";
        EXPECT_EQ(page().cursorBar, 1);
        EXPECT_FALSE(page().selectionActive);
        EXPECT_EQ(window->undoStack.entries.size(), steps + 1);
        dispatch("Edit_Undo");
        EXPECT_EQ(bytes(), original);
        EXPECT_EQ(page().cursorBar, c.dragged ? 1 : 2) << "where the cursor stood";
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    }

    open("gp5/serenade.gp5");
    const std::string original = bytes();
    const std::size_t steps = window->undoStack.entries.size();
    dispatch("Edit_SelectAll");
    ASSERT_TRUE(page().selectionActive);
    for (const From from : {From::Menu, From::Key, From::ContextMenu})
        deleteBars(from);
    EXPECT_EQ(bytes(), original);
    EXPECT_EQ(window->undoStack.entries.size(), steps);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

}
