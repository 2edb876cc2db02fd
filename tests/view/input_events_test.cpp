/*
 * Sends mouse, key and context menu events to a laid-out score page and checks the cursor, the
 * selection and the order of the callbacks that follow. The fixture lays out six bars of four
 * quarters for each test and attaches a log to the page. Points are worked out from the layout and
 * turned into widget pixels, so the tests don't depend on fixed coordinates. Events are handled
 * before the sending call returns, so the state can be checked straight after. Expected ticks
 * count 960 to a quarter and 3840 to a bar, with bar 0 starting at 960.
 */
#include "input_page_fixture.h"

#include "view/hit_test.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace tesk::testing;

// Records the page's callbacks in the order they come.
struct CallLog {
    std::vector<std::string> calls;
    // The callbacks hold a pointer to this log, so it must not move while the page can still call
    // them. Callbacks set on the page before are replaced.
    void attach(ScorePage& page)
    {
        page.onCursorMoved = [this] { calls.push_back("cursor"); };
        page.onDragStarted = [this] { calls.push_back("drag"); };
        page.onMouseReleased = [this] { calls.push_back("released"); };
        page.onSelectionChanged = [this] { calls.push_back("selection"); };
        // The modifier is dropped, so the log tells which key came but not what was held with it.
        page.onKey = [this](int key, Qt::KeyboardModifier) { calls.push_back("key " + std::to_string(key)); };
        page.onContextMenu = [this](const QPoint&) { calls.push_back("menu"); };
    }
};

// The button is the one that caused the event, and held is what is down after it. A drag move
// therefore passes NoButton with the left button held, and a release passes the left button with
// none held.
void mouse(ScorePage& page, QEvent::Type type, QPointF point, Qt::MouseButton button = Qt::LeftButton,
           Qt::MouseButtons held = Qt::LeftButton)
{
    QMouseEvent event(type, point, page.mapToGlobal(point), button, held, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
    QApplication::sendEvent(&page, &event);
}

void key(ScorePage& page, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, code, modifiers);
    QApplication::sendEvent(&page, &event);
}

class InputEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The layout must exist before beatPoint can look up rows and columns.
        page = laidOutPage({quarterBars(6)});
        log.attach(*page);
    }

    // The tablature line of string 3 at a beat column of bar `bar`.
    QPointF beatPoint(int bar, int beat) const
    {
        const int row = page->barRows.at(static_cast<std::size_t>(bar));
        const MeasureBox& box = *tesk::engraving::boxOfBar(page->measureRows.at(static_cast<std::size_t>(row)), bar);
        // Takes the column by its order in the bar, counted from 0. std::next checks no bounds, so
        // the beat must be below the bar's number of columns, four here.
        const auto column = std::next(box.positions.begin(), beat)->second;
        // The column counts from the bar's box and the box from the system's left edge, so all
        // three are added. Two line spacings below the top line, that of string 1, lies string 3,
        // where quarterBars puts its notes.
        return widgetPoint(*page, page->systemLeft + box.x + column,
                           page->rows[static_cast<std::size_t>(row)].tabTop + 2 * page->tabLineSpacing);
    }

    std::unique_ptr<ScorePage> page;
    CallLog log;
};

TEST_F(InputEvents, PressMovesTheCursorAndArmsADragThatStartsPastTheDragDistance)
{
    mouse(*page, QEvent::MouseButtonPress, beatPoint(1, 2));
    EXPECT_EQ(page->cursorBar, 1);
    EXPECT_EQ(page->cursorBeat, 2);
    EXPECT_TRUE(page->dragSelecting);
    EXPECT_FALSE(page->selectionActive);
    // Bar 1 starts at 960 + 3840 = 4800, and beat 2 lies two quarters further, at 6720.
    EXPECT_EQ(page->selectionAnchor, (SelectionPoint{1, 960 + 3840 + 1920}));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"cursor", "drag"}));

    // One pixel short of the distance at which Qt counts a move as a drag.
    const QPointF nudge = beatPoint(1, 2) + QPointF(QApplication::startDragDistance() - 1, 0);
    mouse(*page, QEvent::MouseMove, nudge, Qt::NoButton);
    EXPECT_FALSE(page->selectionActive) << "not yet past the start-drag distance";

    mouse(*page, QEvent::MouseMove, beatPoint(3, 1), Qt::NoButton);
    EXPECT_TRUE(page->selectionActive);
    // Bar 3 starts at 960 + 11520 = 12480, and beat 1 is one quarter on, at 13440.
    EXPECT_EQ(page->selectionEnd, (SelectionPoint{3, 960 + 3 * 3840 + 960}));
    mouse(*page, QEvent::MouseButtonRelease, beatPoint(3, 1), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(page->dragSelecting);
    EXPECT_TRUE(page->selectionActive);
    // The single "selection" comes from the long move: the nudge reports nothing, and the release
    // adds only "released".
    EXPECT_EQ(log.calls, (std::vector<std::string>{"cursor", "drag", "selection", "released"}));
}

TEST_F(InputEvents, DuringPlaybackAPressNeverStartsADragAndADoubleClickSelectsNothing)
{
    page->playbackTick = 960;
    mouse(*page, QEvent::MouseButtonPress, beatPoint(2, 1));
    EXPECT_EQ(page->cursorBar, 2);
    EXPECT_FALSE(page->dragSelecting);
    mouse(*page, QEvent::MouseButtonDblClick, beatPoint(2, 1));
    EXPECT_FALSE(page->selectionActive);
    // Press and double click each still move the cursor, but neither "drag" nor "selection" is
    // reported.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"cursor", "cursor"}));
}

TEST_F(InputEvents, DoubleClickSelectsTheWholeBarAndDragsByBars)
{
    mouse(*page, QEvent::MouseButtonDblClick, beatPoint(2, 1));
    const std::int64_t start = 960 + 2 * 3840;
    EXPECT_TRUE(page->selectionActive);
    EXPECT_TRUE(page->wholeBarSelection);
    EXPECT_EQ(page->selectionAnchor, (SelectionPoint{2, start}));
    // The end is the last tick inside the bar: with a start of 8640 it is 12479, since 12480
    // belongs to bar 3.
    EXPECT_EQ(page->selectionEnd, (SelectionPoint{2, start + 3839}));
    for (std::int64_t tick = start; tick < start + 3840; tick += 480)
        EXPECT_TRUE(page->selectionContains(2, tick));
    mouse(*page, QEvent::MouseMove, beatPoint(4, 0), Qt::NoButton);
    // The pointer is on the first beat of bar 4, yet the end is that bar's last tick, 20159.
    EXPECT_EQ(page->selectionEnd, (SelectionPoint{4, 960 + 5 * 3840 - 1})) << "a drag after it extends by whole bars";
}

TEST_F(InputEvents, PressElsewhereEscapeAndKeysReachTheirCallbacks)
{
    // Set by hand, so no drag leaves entries in the log.
    page->selectionActive = true;
    mouse(*page, QEvent::MouseButtonPress, widgetPoint(*page, 2.0, 2.0));
    EXPECT_FALSE(page->selectionActive) << "a press clears the selection even where nothing is";
    key(*page, Qt::Key_Escape);
    struct Case {
        int code;
        Qt::KeyboardModifiers modifiers;
        bool toOnKey;
    };
    // A plain digit and arrows with Shift, with or without Control, reach onKey; Shift with Alt
    // and Control+Z do not. Escape, sent before, leaves no "key" entry either.
    const Case cases[] = {
        {Qt::Key_5, Qt::NoModifier, true},
        {Qt::Key_Right, Qt::ShiftModifier, true},
        {Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier, true},
        {Qt::Key_Left, Qt::ShiftModifier | Qt::AltModifier, false},
        {Qt::Key_Z, Qt::ControlModifier, false},
    };
    for (const Case& c : cases)
        key(*page, c.code, c.modifiers);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"cursor", "cursor", "key " + std::to_string(Qt::Key_5),
                                                   "key " + std::to_string(Qt::Key_Right),
                                                   "key " + std::to_string(Qt::Key_Left)}));
}

TEST_F(InputEvents, ContextMenuSelectsUnderTheMouseAndNeverOnEmptyPaper)
{
    const QPointF empty = widgetPoint(*page, 2.0, 2.0);
    QContextMenuEvent onPaper(QContextMenuEvent::Mouse, empty.toPoint(), page->mapToGlobal(empty.toPoint()));
    QApplication::sendEvent(page.get(), &onPaper);
    EXPECT_TRUE(log.calls.empty());
    const QPoint onBar = beatPoint(3, 0).toPoint();
    QContextMenuEvent onNote(QContextMenuEvent::Mouse, onBar, page->mapToGlobal(onBar));
    QApplication::sendEvent(page.get(), &onNote);
    EXPECT_EQ(page->cursorBar, 3);
    // A menu asked for by keyboard ignores the position it carries: the cursor stays on bar 3, and
    // "menu" comes without another "cursor".
    QContextMenuEvent fromKeyboard(QContextMenuEvent::Keyboard, QPoint(1, 1), QPoint(1, 1));
    QApplication::sendEvent(page.get(), &fromKeyboard);
    EXPECT_EQ(page->cursorBar, 3);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"cursor", "menu", "menu"}));
}

TEST_F(InputEvents, AFailingCallbackLeavesThePageUsable)
{
    // Qt does not support exceptions passing out of event handlers, so the page has to stop this
    // one itself.
    page->onCursorMoved = [] { throw std::runtime_error("window gone"); };
    EXPECT_NO_THROW(mouse(*page, QEvent::MouseButtonPress, beatPoint(1, 1)));
    EXPECT_NO_THROW(key(*page, Qt::Key_Escape));
    // Calling an empty std::function would throw, so the press must also work with no callback
    // set.
    page->onCursorMoved = nullptr;
    mouse(*page, QEvent::MouseButtonPress, beatPoint(4, 3));
    EXPECT_EQ(page->cursorBar, 4);
}

TEST_F(InputEvents, DoubleClickOnAMixIconOpensItsChangeAndAPressThereLeavesTheCursor)
{
    tesk::mixing::MixIcon icon;
    icon.rect = QRectF(page->systemLeft + 40.0, page->rows[0].iconLine, 14.0, 14.0);
    icon.track = 0;
    // Track, bar, voice and beat are four different numbers, so arguments passed in the wrong
    // order would show.
    icon.bar = 2;
    icon.voice = 1;
    icon.beatIndex = 3;
    page->mixMarkers = {icon};
    std::vector<int> opened;
    page->onMixTableActivated = [&](int track, int bar, int voice, int beat) { opened = {track, bar, voice, beat}; };
    const QPointF centre = widgetPoint(*page, icon.rect.center().x(), icon.rect.center().y());
    // Bar 5 is not the icon's bar 2, so a press that moved the cursor there would be seen.
    page->cursorBar = 5;
    mouse(*page, QEvent::MouseButtonPress, centre);
    EXPECT_EQ(page->cursorBar, 5);
    EXPECT_TRUE(log.calls.empty());
    mouse(*page, QEvent::MouseButtonDblClick, centre);
    EXPECT_EQ(opened, (std::vector<int>{0, 2, 1, 3}));
    EXPECT_FALSE(page->selectionActive);
}

TEST(InputWithoutScore, ClicksAreIgnored)
{
    // A widget needs the application object first, and this test has no fixture page whose making
    // would set it up.
    guiApplication();
    ScorePage page;
    CallLog log;
    log.attach(page);
    page.onCursorMoved = nullptr;
    mouse(page, QEvent::MouseButtonPress, QPointF(100, 100));
    mouse(page, QEvent::MouseButtonDblClick, QPointF(100, 100));
    EXPECT_FALSE(page.selectionActive);
    EXPECT_FALSE(page.dragSelecting);
    EXPECT_EQ(page.cursorBar, 0);
}

}
