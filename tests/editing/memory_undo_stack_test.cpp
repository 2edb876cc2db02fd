/*
 * Tests an undo stack that limits its history by memory. Commands that log their applications and
 * their destruction are pushed, undone, redone, joined and grouped, and the log is compared with
 * the expected order of calls. Beside the log, the tests follow the state that must agree after
 * each operation: the entries, the index of the next redo, the index of the saved state and the
 * running total of costs. They also cover trimming to the limit and edits that throw.
 */
#include "editing/memory_undo_stack.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Sizes of edits are given in KiB and limits in MiB: two edits of 600 KiB already exceed a limit
// of 1 MiB.
constexpr std::uint64_t KiB = 1024;

// Records what the commands of one test did: applications ("a+" redo, "a-" undo), destructions ("~a") and the
// runs of the change listener.
struct Journal {
    std::vector<std::string> calls;
    int changes = 0;

    // Joins the calls with spaces and forgets them, so each check sees only what happened since
    // the last one. The count of changes is not reset, which is why tests compare it with an
    // earlier value.
    std::string take()
    {
        std::string joined;
        for (const std::string& call : calls)
            joined += (joined.empty() ? "" : " ") + call;
        calls.clear();
        return joined;
    }
};

// Held by a command's closure; its destruction tells when the stack deleted the command.
struct Witness {
    Journal* journal;
    std::string name;
    // The journal is held by plain pointer and must outlive every command that refers to it.
    ~Witness() { journal->calls.push_back("~" + name); }
};

// A command named `name` whose apply writes to the journal; it throws on the applications listed in failOn.
ScoreEditCommand* command(Journal& journal, const std::string& name, std::uint64_t bytes = 100,
                          std::string failOn = "")
{
    // All copies of the closure share this one witness, so "~name" is logged once, when the last
    // copy goes, however often the closure was copied.
    std::shared_ptr<Witness> witness(new Witness{&journal, name});
    return new ScoreEditCommand(
        QString::fromStdString(name),
        [witness, failOn](bool after) {
            const std::string call = witness->name + (after ? "+" : "-");
            // Throws before the call is logged, so a failed application leaves no trace in the
            // journal. A "+" in failOn fails redo, a "-" fails undo, and an empty string fails
            // neither.
            if (failOn.find(after ? '+' : '-') != std::string::npos)
                throw std::runtime_error("apply failed");
            witness->journal->calls.push_back(call);
        },
        bytes);
}

// A stack whose listener counts in the journal.
struct Fixture {
    // Declared before the stack and so destroyed after it: the commands deleted with the stack
    // still write here.
    Journal journal;
    MemoryUndoStack stack;
    Fixture()
    {
        // The listener captures this, so a Fixture must stay where it was built.
        stack.onChanged = [this] { ++journal.changes; };
    }
    std::vector<std::string> labels() const
    {
        std::vector<std::string> result;
        for (const auto& entry : stack.entries)
            result.push_back(entry.command->text().toStdString());
        return result;
    }
    // Adds the costs up afresh from the entries, as a check on the total that the stack keeps
    // while it pushes and drops. The 64-bit start value makes the whole sum 64 bits wide.
    std::uint64_t summedCosts() const
    {
        return std::accumulate(stack.entries.begin(), stack.entries.end(), std::uint64_t{0},
                               [](std::uint64_t sum, const MemoryUndoStack::Entry& e) { return sum + e.cost; });
    }
};

TEST(ScoreEditCommand, CostCountsTheCommandAndItsClosure)
{
    int applied = 0;
    // The captured array makes the closure at least 40 bytes large, which the expected cost must
    // include beside the command's own size and the 1000 bytes declared for its data.
    const auto closure = [&applied, padding = std::array<char, 40>{}](bool after) {
        applied = after ? 1 : -1;
        (void)padding;
    };
    ScoreEditCommand edit(QStringLiteral("Enter fret"), closure, 1000);
    EXPECT_EQ(edit.cost, 1000 + sizeof(ScoreEditCommand) + sizeof(closure));
    EXPECT_EQ(edit.text(), "Enter fret");
    edit.redo();
    EXPECT_EQ(applied, 1);
    edit.undo();
    EXPECT_EQ(applied, -1);
}

TEST(MemoryUndoStack, StartsEmptyWithA256MiBBudget)
{
    // The limit is 256 * 1024 * 1024 = 268435456 bytes. With index and cleanIndex both 0, a new
    // stack counts as saved.
    const MemoryUndoStack stack;
    EXPECT_TRUE(stack.entries.empty());
    EXPECT_EQ(stack.totalCost, 0u);
    EXPECT_EQ(stack.costLimit, 268435456u);
    EXPECT_EQ(stack.index, 0);
    EXPECT_EQ(stack.cleanIndex, 0);
}

TEST(MemoryUndoStack, PushPerformsTheEditAndUndoRedoReplayIt)
{
    Fixture f;
    ScoreEditCommand* a = command(f.journal, "a");
    // Read before the push, because the stack owns the command from then on and may delete it.
    const std::uint64_t cost = a->cost;
    f.stack.push(a);
    EXPECT_EQ(f.journal.take(), "a+");
    EXPECT_EQ(f.journal.changes, 1);
    EXPECT_EQ(f.stack.index, 1);
    EXPECT_EQ(f.stack.totalCost, cost);

    f.stack.redo();
    EXPECT_EQ(f.journal.changes, 1) << "redo at the top is ignored";
    f.stack.undo();
    EXPECT_EQ(f.journal.take(), "a-");
    EXPECT_EQ(f.stack.index, 0);
    f.stack.undo();
    EXPECT_EQ(f.journal.take(), "") << "undo at the bottom is ignored";
    EXPECT_EQ(f.journal.changes, 2);
    f.stack.redo();
    EXPECT_EQ(f.journal.take(), "a+");
    EXPECT_EQ(f.stack.index, 1);
    EXPECT_EQ(f.journal.changes, 3);
}

TEST(MemoryUndoStack, ANewEditDeletesTheRedoTail)
{
    Fixture f;
    f.stack.push(command(f.journal, "a"));
    f.stack.push(command(f.journal, "b"));
    f.stack.push(command(f.journal, "c"));
    // Two undos leave the index at 1, with b and c as the redo tail.
    f.stack.undo();
    f.stack.undo();
    f.journal.take();
    f.stack.push(command(f.journal, "d"));
    // The new edit is applied first and the tail is deleted afterwards, from its newest step down.
    EXPECT_EQ(f.journal.take(), "d+ ~c ~b");
    EXPECT_EQ(f.labels(), (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(f.stack.index, 2);
    EXPECT_EQ(f.stack.totalCost, f.summedCosts());
}

TEST(MemoryUndoStack, TheBudgetDropsTheOldestStepsButNeverTheTwoNewest)
{
    // Costs include some overhead beside the KiB given. In the case of 900, 10, 10 and 200, the
    // first three fit into 1024 KiB; the fourth brings the sum to 1120, and dropping e0 leaves
    // 220. With edits of 900 each, two remain although their 1800 are over the limit.
    const struct {
        const char* name;
        int limitMiB;
        std::vector<std::uint64_t> editKiB;
        std::vector<std::string> kept;
    } cases[] = {
        {"a budget smaller than two edits keeps the two newest", 1, {600, 600, 600}, {"e1", "e2"}},
        {"an edit larger than the whole budget stays undoable", 1, {5000}, {"e0"}},
        {"two edits over the budget both stay", 1, {5000, 5000}, {"e0", "e1"}},
        {"every later edit drops one more", 1, {900, 900, 900, 900, 900}, {"e3", "e4"}},
        {"a large old edit makes room for small ones", 1, {900, 10, 10, 200}, {"e1", "e2", "e3"}},
        {"edits within the budget are all kept", 1, {100, 100, 100, 100}, {"e0", "e1", "e2", "e3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.stack.setMemoryLimitMiB(c.limitMiB);
        for (std::size_t i = 0; i < c.editKiB.size(); ++i) {
            std::string name = std::to_string(i);
            name.insert(name.begin(), 'e');
            f.stack.push(command(f.journal, name, c.editKiB[i] * KiB));
        }
        EXPECT_EQ(f.labels(), c.kept);
        // Nothing was undone, so the index must equal the number of entries left: each step
        // dropped from the bottom lowers it by one.
        EXPECT_EQ(f.stack.index, static_cast<int>(c.kept.size()));
        EXPECT_EQ(f.stack.totalCost, f.summedCosts());
    }
}

TEST(MemoryUndoStack, TheStepsDroppedSinceClearingAreCountedAndToldOnce)
{
    Fixture f;
    std::vector<bool> told;
    // Replaces the fixture's listener. Asking inside it shows what a listener learns at each
    // change, and asking also uses up the notice.
    f.stack.onChanged = [&] { told.push_back(f.stack.takeHistoryShortened()); };
    // Lowering the default limit is a change in itself and accounts for the first false in the
    // list.
    f.stack.setMemoryLimitMiB(1);
    for (const char* name : {"a", "b", "c", "d"})
        f.stack.push(command(f.journal, name, 600 * KiB));
    EXPECT_EQ(told, (std::vector<bool>{false, false, false, true, false}))
        << "the limit, a and b fit; c drops a and is told; d drops b and is not told again";
    EXPECT_FALSE(f.stack.takeHistoryShortened());
    EXPECT_EQ(f.stack.droppedSteps(), 2);
    // Both remaining steps, c and d, become the redo tail, which x then cuts off. Steps lost that
    // way are not counted.
    f.stack.undo();
    f.stack.undo();
    f.stack.push(command(f.journal, "x", 600 * KiB));
    EXPECT_EQ(f.stack.droppedSteps(), 2) << "undoing and cutting the redo tail drops nothing old";

    told.clear();
    // Clearing resets the count and also allows the notice to be given once more.
    f.stack.clear();
    EXPECT_EQ(f.stack.droppedSteps(), 0);
    for (const char* name : {"e", "f"})
        f.stack.push(command(f.journal, name, 600 * KiB));
    // Three edits of 600 KiB need about 1800, which fits into 2048, so g drops nothing until the
    // limit is lowered again.
    f.stack.setMemoryLimitMiB(2);
    f.stack.push(command(f.journal, "g", 600 * KiB));
    EXPECT_EQ(f.stack.droppedSteps(), 0);
    f.stack.setMemoryLimitMiB(1);
    EXPECT_EQ(told, (std::vector<bool>{false, false, false, false, false, true}))
        << "after clearing, a lowered limit that drops e is told";
    EXPECT_EQ(f.labels(), (std::vector<std::string>{"f", "g"}));
    EXPECT_EQ(f.stack.droppedSteps(), 1);
}

TEST(MemoryUndoStack, TheCleanIndexFollowsTheSavedState)
{
    {
        SCOPED_TRACE("an edit after undoing past the saved state makes it unreachable");
        Fixture f;
        for (const char* name : {"a", "b", "c"})
            f.stack.push(command(f.journal, name));
        // Saving is expressed by copying the index. The saved state here is the one after c, at
        // index 3.
        f.stack.cleanIndex = f.stack.index;
        f.stack.undo();
        f.stack.undo();
        f.stack.push(command(f.journal, "d"));
        EXPECT_EQ(f.stack.cleanIndex, -1);
        // Three rounds are one more than the two entries, so each loop reaches its end of the
        // stack and checks every index on the way.
        for (int i = 0; i < 3; ++i) {
            f.stack.undo();
            EXPECT_NE(f.stack.cleanIndex, f.stack.index);
        }
        for (int i = 0; i < 3; ++i) {
            f.stack.redo();
            EXPECT_NE(f.stack.cleanIndex, f.stack.index);
        }
    }
    {
        SCOPED_TRACE("an edit at the saved state keeps it reachable by undo");
        Fixture f;
        f.stack.push(command(f.journal, "a"));
        f.stack.cleanIndex = f.stack.index;
        f.stack.push(command(f.journal, "b"));
        // The saved state lies directly below b, and no entry leading to it was deleted, so its
        // index stays valid.
        EXPECT_EQ(f.stack.cleanIndex, 1);
        f.stack.undo();
        EXPECT_EQ(f.stack.cleanIndex, f.stack.index);
    }
    {
        SCOPED_TRACE("trimming moves the clean index down with the entries");
        Fixture f;
        f.stack.setMemoryLimitMiB(1);
        f.stack.push(command(f.journal, "a", 600 * KiB));
        f.stack.push(command(f.journal, "b", 600 * KiB));
        f.stack.cleanIndex = f.stack.index;
        f.stack.push(command(f.journal, "c", 600 * KiB));
        EXPECT_EQ(f.labels(), (std::vector<std::string>{"b", "c"}));
        // Dropping a renumbers the states: the one after b was 2 and is now 1. A clean index left
        // at 2 would mark the state after c as saved.
        EXPECT_EQ(f.stack.cleanIndex, 1);
        f.stack.undo();
        EXPECT_EQ(f.stack.cleanIndex, f.stack.index) << "still the state after b";
    }
    {
        SCOPED_TRACE("a clean index of 0 trimmed away becomes -1");
        Fixture f;
        f.stack.setMemoryLimitMiB(1);
        for (const char* name : {"a", "b", "c"})
            f.stack.push(command(f.journal, name, 600 * KiB));
        // The state before a cannot be reached once a is dropped, and index 0 now means the state
        // after a, so keeping 0 would report a changed document as saved.
        EXPECT_EQ(f.stack.cleanIndex, -1);
    }
}

TEST(MemoryUndoStack, TheMemoryLimitIsKeptWithinOneTo2048MiB)
{
    // Values below 1 are raised to 1 MiB and 5000 is lowered to 2048. The default of 256 changes
    // nothing, so no listener runs. The ull suffix matters, since 2048 * 1048576 is 2^31 and would
    // overflow an int.
    const struct {
        int mib;
        std::uint64_t limit;
        int changes;
    } cases[] = {
        {0, 1048576, 1},
        {-5, 1048576, 1},
        {5000, 2048ull * 1048576, 1},
        {64, 64ull * 1048576, 1},
        {256, 268435456, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mib);
        Fixture f;
        f.stack.setMemoryLimitMiB(c.mib);
        EXPECT_EQ(f.stack.costLimit, c.limit);
        EXPECT_EQ(f.journal.changes, c.changes);
        f.stack.setMemoryLimitMiB(c.mib);
        EXPECT_EQ(f.journal.changes, c.changes) << "the same limit again runs no listener";
    }
}

TEST(MemoryUndoStack, LoweringTheLimitTrimsAtOnce)
{
    Fixture f;
    for (const char* name : {"a", "b", "c", "d"})
        f.stack.push(command(f.journal, name, 600 * KiB));
    // Leaves three steps to undo and d to redo. Dropping a still leaves about 1800 KiB, over the
    // limit, but only b and c can now be undone, so trimming stops. The redo step counts towards
    // the total and is kept.
    f.stack.undo();
    f.journal.take();
    f.stack.setMemoryLimitMiB(1);
    EXPECT_EQ(f.journal.take(), "~a");
    EXPECT_EQ(f.labels(), (std::vector<std::string>{"b", "c", "d"})) << "stops when only two undo steps remain";
    EXPECT_EQ(f.stack.index, 2);
    EXPECT_EQ(f.stack.totalCost, f.summedCosts());
}

TEST(MemoryUndoStack, AMacroIsOneStepUndoneInReverse)
{
    Fixture f;
    f.stack.beginMacro(QStringLiteral("Effects"));
    // A second begin neither nests nor renames: one endMacro closes the group, and its label stays
    // Effects.
    f.stack.beginMacro(QStringLiteral("Ignored"));
    std::uint64_t childCosts = 0;
    for (const char* name : {"a", "b", "c"}) {
        ScoreEditCommand* child = command(f.journal, name);
        childCosts += child->cost;
        f.stack.push(child);
    }
    EXPECT_EQ(f.journal.take(), "a+ b+ c+") << "children are applied as they are pushed";
    f.stack.undo();
    f.stack.redo();
    EXPECT_EQ(f.journal.take(), "") << "no undo or redo while a macro collects";
    EXPECT_EQ(f.journal.changes, 0);
    EXPECT_TRUE(f.stack.entries.empty());

    f.stack.endMacro();
    EXPECT_EQ(f.journal.take(), "") << "ending the macro applies nothing again";
    EXPECT_EQ(f.labels(), (std::vector<std::string>{"Effects"}));
    EXPECT_EQ(f.journal.changes, 1);
    // The group is charged for its own object and for the full cost of each child, so the limit
    // treats it like any other step.
    EXPECT_EQ(f.stack.entries.front().cost, sizeof(MemoryUndoStack::Macro) + childCosts);
    EXPECT_EQ(f.stack.totalCost, f.stack.entries.front().cost);

    f.stack.undo();
    EXPECT_EQ(f.journal.take(), "c- b- a-");
    f.stack.redo();
    EXPECT_EQ(f.journal.take(), "a+ b+ c+");
    f.stack.clear();
    EXPECT_EQ(f.journal.take(), "~c ~b ~a") << "children are deleted from the last";
}

TEST(MemoryUndoStack, AJoinedEditBecomesOneStepWithTheNewestUnderItsLabel)
{
    Fixture f;
    f.stack.push(command(f.journal, "a"));
    ScoreEditCommand* first = command(f.journal, "1");
    const std::uint64_t firstCost = first->cost;
    f.stack.push(first);
    f.stack.cleanIndex = f.stack.index;  // saved after the first digit
    // The cost is noted before the command is handed over, as for the first one.
    ScoreEditCommand* second = command(f.journal, "12");
    const std::uint64_t secondCost = second->cost;
    f.journal.take();
    // The plain step "1" is wrapped in a macro together with "12". The state saved between them
    // now lies inside one step, where no index can point to it.
    f.stack.pushJoined(std::unique_ptr<ScoreEditCommand>(second));
    EXPECT_EQ(f.journal.take(), "12+");
    EXPECT_EQ(f.labels(), (std::vector<std::string>{"a", "12"}));
    EXPECT_EQ(f.stack.index, 2);
    EXPECT_EQ(f.stack.cleanIndex, -1) << "the saved state is gone";
    EXPECT_EQ(f.stack.entries.back().cost, sizeof(MemoryUndoStack::Macro) + firstCost + secondCost);
    EXPECT_EQ(f.stack.totalCost, f.summedCosts());

    // The same pointer after another join shows that "123" was added to the existing macro instead
    // of a macro being nested in a macro.
    const QUndoCommand* joined = f.stack.newestStep();
    f.stack.pushJoined(std::unique_ptr<ScoreEditCommand>(command(f.journal, "123")));
    EXPECT_EQ(f.labels(), (std::vector<std::string>{"a", "123"}));
    EXPECT_EQ(f.stack.newestStep(), joined) << "a joined step takes further edits into itself";
    f.journal.take();
    f.stack.undo();
    EXPECT_EQ(f.journal.take(), "123- 12- 1-");
    EXPECT_EQ(f.stack.newestStep(), nullptr) << "the newest step is undone";

    // Below an undone step nothing is joined: the edit is a step of its own.
    f.stack.pushJoined(std::unique_ptr<ScoreEditCommand>(command(f.journal, "b")));
    // The undone step "123" is gone as well: pushing b cut it off as a redo tail.
    EXPECT_EQ(f.labels(), (std::vector<std::string>{"a", "b"}));
}

TEST(MemoryUndoStack, TakingBackTheNewestStepUndoesAndForgetsIt)
{
    Fixture f;
    f.stack.push(command(f.journal, "a"));
    f.stack.push(command(f.journal, "b"));
    // Marks the state after b as saved, which is the state about to be removed.
    f.stack.cleanIndex = 2;
    const int changes = f.journal.changes;
    f.journal.take();
    // The edit is reverted before its command is deleted, and no redo step remains. The listener
    // runs once for the whole operation.
    f.stack.takeBackNewest();
    EXPECT_EQ(f.journal.take(), "b- ~b");
    EXPECT_EQ(f.labels(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(f.stack.index, 1);
    EXPECT_EQ(f.stack.cleanIndex, -1);
    EXPECT_EQ(f.stack.totalCost, f.summedCosts());
    EXPECT_EQ(f.journal.changes, changes + 1);

    f.stack.undo();
    f.journal.take();
    // After the undo, a is a redo step and the index is 0, so there is no newest step to take back
    // and a stays available for redo.
    f.stack.takeBackNewest();
    EXPECT_EQ(f.journal.take(), "") << "an undone step is not the newest";
    EXPECT_EQ(f.labels(), (std::vector<std::string>{"a"}));
}

TEST(MemoryUndoStack, AnEmptyOrUnopenedMacroRecordsNothing)
{
    Fixture f;
    // Ending a macro that was never begun must be harmless.
    f.stack.endMacro();
    f.stack.beginMacro(QStringLiteral("Nothing"));
    f.stack.endMacro();
    EXPECT_TRUE(f.stack.entries.empty());
    EXPECT_FALSE(f.stack.openMacro);
    EXPECT_EQ(f.journal.changes, 0);
    EXPECT_EQ(f.stack.index, 0);
}

TEST(MemoryUndoStack, AFailingEditLeavesTheStackAsItWas)
{
    Fixture f;
    f.stack.push(command(f.journal, "a"));
    const std::uint64_t cost = f.stack.totalCost;
    f.journal.take();

    EXPECT_THROW(f.stack.push(command(f.journal, "bad", 100, "+")), std::runtime_error);
    // The stack deletes the command even though push throws, so the caller must not delete it
    // again.
    EXPECT_EQ(f.journal.take(), "~bad");
    EXPECT_EQ(f.labels(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(f.stack.index, 1);
    EXPECT_EQ(f.stack.totalCost, cost);
    EXPECT_EQ(f.journal.changes, 1);

    f.stack.beginMacro(QStringLiteral("Group"));
    f.stack.push(command(f.journal, "b"));
    // A failing child must leave neither an entry nor a cost in the open macro, which stays open
    // and can still be ended as a step holding b alone.
    const std::uint64_t macroCost = f.stack.openMacro->cost;
    EXPECT_THROW(f.stack.push(command(f.journal, "bad", 100, "+")), std::runtime_error);
    EXPECT_EQ(f.stack.openMacro->children.size(), 1u);
    EXPECT_EQ(f.stack.openMacro->cost, macroCost);
    f.stack.endMacro();
    EXPECT_EQ(f.stack.index, 2);

    // This command succeeds when pushed and throws only on undo. The index then stays at 3, so the
    // step still counts as applied, and the listener does not run.
    f.stack.push(command(f.journal, "stuck", 100, "-"));
    const int changes = f.journal.changes;
    EXPECT_THROW(f.stack.undo(), std::runtime_error);
    EXPECT_EQ(f.stack.index, 3);
    EXPECT_EQ(f.journal.changes, changes);
}

TEST(MemoryUndoStack, ClearingForgetsTheHistoryAndCountsAsClean)
{
    Fixture f;
    f.stack.push(command(f.journal, "a"));
    f.stack.push(command(f.journal, "b"));
    // Set to a value that means no reachable saved state, so the 0 found after clearing must come
    // from clear itself.
    f.stack.cleanIndex = -1;
    f.stack.beginMacro(QStringLiteral("Open"));
    f.stack.push(command(f.journal, "c"));
    f.journal.take();
    const int changes = f.journal.changes;

    f.stack.clear();
    EXPECT_EQ(f.journal.take(), "~c ~b ~a") << "the open macro, then the entries from the newest";
    EXPECT_FALSE(f.stack.openMacro);
    EXPECT_TRUE(f.stack.entries.empty());
    EXPECT_EQ(f.stack.totalCost, 0u);
    EXPECT_EQ(f.stack.index, 0);
    EXPECT_EQ(f.stack.cleanIndex, 0);
    EXPECT_EQ(f.journal.changes, changes + 1);
}

TEST(MemoryUndoStack, DestructionRunsNoListenerAndDeletesTheNewestFirst)
{
    // Lives outside the inner block because the commands log their destruction while the stack
    // goes out of scope.
    Journal journal;
    {
        MemoryUndoStack stack;
        for (const char* name : {"a", "b"})
            stack.push(command(journal, name));
        stack.beginMacro(QStringLiteral("Open"));
        stack.push(command(journal, "c"));
        // Set only after the pushes, so the count could rise only through the destruction of the
        // stack.
        stack.onChanged = [&journal] { ++journal.changes; };
        journal.take();
    }
    EXPECT_EQ(journal.take(), "~c ~b ~a");
    EXPECT_EQ(journal.changes, 0);
}

}
