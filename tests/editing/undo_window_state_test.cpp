/*
 * Tests the functions that derive window title, action states and memory label from an undo stack
 * and a few flags, and those that put such results on real Qt objects. The deriving functions are
 * driven by case tables: a row describes a stack, stackAt builds it, and the result is compared
 * field by field or as text. The applying functions run against a QWidget and QActions on the
 * test's own stack frame. SCOPED_TRACE puts the row's name into a failure message where rows have
 * one.
 */
#include "editing/undo_window_state.h"

#include <QAction>
#include <QEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

using tesk::editing::EditActionStates;

// A stack with `entries` recorded edits, `index` of them applied, and the given clean index.
std::unique_ptr<MemoryUndoStack> stackAt(int entries, int index, int cleanIndex)
{
    auto stack = std::make_unique<MemoryUndoStack>();
    // Pushing goes first because a redoable step exists only once it was pushed and undone:
    // stackAt(2, 1, 0) pushes two edits, then undoes one, leaving one to undo and one to redo.
    for (int i = 0; i < entries; ++i)
        stack->push(new ScoreEditCommand(QStringLiteral("edit"), [](bool) {}, 10));
    // An index equal to or above the number of entries undoes nothing, so a row must keep index
    // within 0 to entries.
    while (stack->index > index)
        stack->undo();
    // Written last so that the row's value stands whatever the pushes and undos did to it; -1
    // matches no index and so models a saved state that can't be reached.
    stack->cleanIndex = cleanIndex;
    return stack;
}

TEST(UndoWindowState, TitleShowsTheFileOrTheSongWithTheModifiedMark)
{
    // "[*]" is Qt's placeholder for the modified mark, so the title text is the same for clean and
    // modified windows and the flag travels separately. Modified means index and cleanIndex
    // differ: 1 against 0, but also 0 against -1, where nothing is applied.
    const struct {
        const char* name;
        const char* path;
        const char* songTitle;
        int index;
        int cleanIndex;
        const char* title;
        bool modified;
    } cases[] = {
        {"new score without a path shows its song title", "", "Untitled", 0, 0, "Untitled[*]", false},
        {"song titles are UTF-8", "", "Sch\xc3\xb6n", 0, 0, "Sch\xc3\xb6n[*]", false},
        {"a file shows its name only", "/scores/rock/Riff.gp4", "Ignored", 0, 0, "Riff.gp4[*]", false},
        {"an edit marks the window modified", "/scores/Riff.gp5", "", 1, 0, "Riff.gp5[*]", true},
        {"an unreachable saved state stays modified", "/scores/Riff.gp5", "", 0, -1, "Riff.gp5[*]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto stack = stackAt(1, c.index, c.cleanIndex);
        const auto title = tesk::editing::windowTitle(*stack, QString::fromUtf8(c.path), c.songTitle);
        EXPECT_EQ(title.title, QString::fromUtf8(c.title));
        EXPECT_EQ(title.modified, c.modified);
    }
}

// Counts the title and modified-state changes a window receives.
class ChangeCounter : public QObject {
public:
    int titles = 0;
    int modified = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        titles += event->type() == QEvent::WindowTitleChange;
        modified += event->type() == QEvent::ModifiedChange;
        // Returning false lets the event go on to the window; true would swallow the changes being
        // counted.
        return false;
    }
};

TEST(UndoWindowState, TheWindowIsTouchedOnlyWhenSomethingChanged)
{
    QWidget window;
    ChangeCounter counter;
    // The filter must be in place before the first call, or its events would be missed and the
    // totals below would be off by one.
    window.installEventFilter(&counter);

    tesk::editing::applyWindowTitle(window, {true, QStringLiteral("Riff.gp5[*]")});
    EXPECT_TRUE(window.isWindowModified());
    EXPECT_EQ(window.windowTitle(), "Riff.gp5[*]");
    EXPECT_EQ(counter.titles, 1);
    EXPECT_EQ(counter.modified, 1);

    // Repeating the same state must send neither event, so both counters stay at 1.
    tesk::editing::applyWindowTitle(window, {true, QStringLiteral("Riff.gp5[*]")});
    EXPECT_EQ(counter.titles, 1);
    EXPECT_EQ(counter.modified, 1);

    // Only the flag differs here, so the title count stays at 1 while the modified count goes to
    // 2.
    tesk::editing::applyWindowTitle(window, {false, QStringLiteral("Riff.gp5[*]")});
    EXPECT_FALSE(window.isWindowModified());
    EXPECT_EQ(counter.titles, 1);
    EXPECT_EQ(counter.modified, 2);
}

TEST(UndoWindowState, HistoryAndFileActionsFollowTheStackAndTheBusyFlags)
{
    // Save needs a score plus either unsaved changes or a file that isn't GP5 yet: the clean .gp4
    // passes, while the clean .GP5 and the clean score without a path don't. Undo needs index
    // above 0 and redo needs index below entries, so 2 entries at index 1 give both, unless
    // loading or saving overrides them.
    const struct {
        const char* name;
        bool score;
        const char* path;
        int entries, index, cleanIndex;
        bool loading, saving;
        EditActionStates expected;  // page, undo, redo, save, save as, new, open
    } cases[] = {
        {"a clean GP5 in capitals cannot be saved again", true, "/s/Riff.GP5", 0, 0, 0, false, false,
         {true, false, false, false, true, true, true}},
        {"a clean .gp4 can be saved as GP5", true, "/s/Riff.gp4", 0, 0, 0, false, false,
         {true, false, false, true, true, true, true}},
        {"an unchanged new score cannot be saved", true, "", 0, 0, 0, false, false,
         {true, false, false, false, true, true, true}},
        {"a changed new score can be saved", true, "", 2, 1, 0, false, false,
         {true, true, true, true, true, true, true}},
        {"a changed GP5 can be saved", true, "/s/Riff.gp5", 1, 1, 0, false, false,
         {true, true, false, true, true, true, true}},
        {"without a score nothing is saved", false, "/s/Riff.gp4", 1, 1, 0, false, false,
         {true, true, false, false, true, true, true}},
        {"a load disables the page and every action", true, "/s/Riff.gp4", 2, 1, 0, true, false,
         {false, false, false, false, false, false, false}},
        {"a save disables the actions but not the page", true, "/s/Riff.gp4", 2, 1, 0, false, true,
         {true, false, false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto stack = stackAt(c.entries, c.index, c.cleanIndex);
        const EditActionStates s =
            tesk::editing::editActionStates(*stack, c.score, QString::fromUtf8(c.path), c.loading, c.saving);
        const EditActionStates& e = c.expected;
        EXPECT_EQ(s.pageEnabled, e.pageEnabled);
        EXPECT_EQ(s.undo, e.undo);
        EXPECT_EQ(s.redo, e.redo);
        EXPECT_EQ(s.save, e.save);
        EXPECT_EQ(s.saveAs, e.saveAs);
        EXPECT_EQ(s.newScore, e.newScore);
        EXPECT_EQ(s.open, e.open);
    }
}

TEST(UndoWindowState, ActionsAreEnabledByIdAndMissingOnesSkipped)
{
    QAction undo, save, open;
    // Redo, save as and new are left out on purpose: the calls below pass states for them too and
    // must cope with ids that have no action.
    const QHash<QString, QAction*> actions{
        {QStringLiteral("Edit_Undo"), &undo}, {QStringLiteral("File_Save"), &save}, {QStringLiteral("File_Open"), &open}};
    QWidget page;
    // The values follow the order page, undo, redo, save, save as, new, open.
    tesk::editing::applyEditActions(actions, &page, {false, true, true, false, true, true, false});
    EXPECT_FALSE(page.isEnabled());
    EXPECT_TRUE(undo.isEnabled());
    EXPECT_FALSE(save.isEnabled());
    EXPECT_FALSE(open.isEnabled());

    // A null page must be accepted. Undo, save and open each get the opposite of their earlier
    // value, which shows that actions are switched both on and off.
    tesk::editing::applyEditActions(actions, nullptr, {true, false, true, true, true, true, true});
    EXPECT_FALSE(undo.isEnabled());
    EXPECT_TRUE(save.isEnabled());
    EXPECT_TRUE(open.isEnabled());
}

TEST(UndoWindowState, MemoryLabelShowsMiBWithOneDecimalKilobytesBelowOneAndNothingBeforeAnyStep)
{
    // Below 1048576 bytes the figure is whole kilobytes rounded up, so 24 * 1024 + 1 gives 25 and
    // 1048575 gives 1024. With a step present it is at least 1 KB, but with none left after
    // dropping it is 0 KB. The text is empty only when steps and dropped are both 0. 1048576 / 20
    // is a twentieth of a megabyte, so one byte less still rounds to 3.0. Usage above the budget
    // is shown as it is, as in 1.5 / 1 MB.
    const struct {
        std::uint64_t bytes;
        int budget;
        std::size_t steps;
        int dropped;
        const char* text;
    } cases[] = {
        {0, 256, 0, 0, ""},
        {0, 256, 1, 0, "Undo: 1 KB / 256 MB"},
        {1, 256, 1, 0, "Undo: 1 KB / 256 MB"},
        {24 * 1024, 256, 3, 0, "Undo: 24 KB / 256 MB"},
        {24 * 1024 + 1, 256, 3, 0, "Undo: 25 KB / 256 MB"},
        {1048575, 256, 2, 0, "Undo: 1024 KB / 256 MB"},
        {1048576, 256, 2, 0, "Undo: 1.0 / 256 MB"},
        {1572864, 256, 2, 0, "Undo: 1.5 / 256 MB"},
        {3ull * 1048576 + 1048576 / 20 - 1, 64, 9, 0, "Undo: 3.0 / 64 MB"},
        {2048ull * 1048576, 2048, 40, 0, "Undo: 2048.0 / 2048 MB"},
        // Once the oldest steps went, the figure says so for as long as the history lacks them.
        {255ull * 1048576 + 1048576 / 2, 256, 34, 2, "Undo (shortened): 255.5 / 256 MB"},
        {1572864, 1, 2, 1, "Undo (shortened): 1.5 / 1 MB"},
        {600 * 1024, 1, 1, 7, "Undo (shortened): 600 KB / 1 MB"},
        // A history whose last steps were taken back as well still cannot reach back to where it began.
        {0, 1, 0, 3, "Undo (shortened): 0 KB / 1 MB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::editing::undoMemoryText(c.bytes, c.budget, c.steps, c.dropped), c.text)
            << c.bytes << " in " << c.steps << " after dropping " << c.dropped;
}

TEST(UndoWindowState, MemoryToolTipSaysHowManyOfTheOldestStepsWent)
{
    // This sentence stays the first line for every count; dropped steps add a second line, with
    // singular wording and no number for one step.
    const QString figure =
        "Estimated undo-history memory in use; the two most recent edits are retained even above the limit.";
    const QString cannotGoBack = " to stay within the limit, so Undo can no longer take the score all the way back.";
    EXPECT_EQ(tesk::editing::undoMemoryToolTip(0), figure);
    EXPECT_EQ(tesk::editing::undoMemoryToolTip(1), figure + "\nThe oldest step was dropped" + cannotGoBack);
    EXPECT_EQ(tesk::editing::undoMemoryToolTip(12), figure + "\nThe 12 oldest steps were dropped" + cannotGoBack);
}

}
