#pragma once
// The window's undo history: owns its commands, groups them into macros and keeps their summed cost in budget.
#include "editing/score_edit_command.h"

#include <QString>
#include <QUndoCommand>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class MemoryUndoStack {
public:
    // Several edits recorded as one undo step; the children were applied when they were pushed.
    class Macro : public QUndoCommand {
    public:
        explicit Macro(const QString& label);
        ~Macro() override;  // deletes the children from the last to the first

        void undo() override;  // each child's apply(false), last child first
        void redo() override;  // each child's apply(true), first child first

        std::vector<std::unique_ptr<ScoreEditCommand>> children;
        std::uint64_t cost;
    };

    struct Entry {
        std::unique_ptr<QUndoCommand> command;  // a ScoreEditCommand or a Macro
        std::uint64_t cost = 0;                 // fixed when the entry is made
    };

    static constexpr std::uint64_t bytesPerMiB = 1048576;
    static constexpr std::uint64_t defaultCostLimit = 256 * bytesPerMiB;

    MemoryUndoStack() = default;
    ~MemoryUndoStack();  // the listener, then the open macro, then the entries from the newest
    MemoryUndoStack(const MemoryUndoStack&) = delete;
    MemoryUndoStack& operator=(const MemoryUndoStack&) = delete;

    // Takes ownership. With a macro open the command is applied and collected; otherwise it is recorded as one
    // step, whose first redo performs the edit. When that apply throws, the command is deleted and the stack and
    // the macro stay as they were.
    void push(std::unique_ptr<ScoreEditCommand> command);
    void push(ScoreEditCommand* command) { push(std::unique_ptr<ScoreEditCommand>(command)); }

    // Records one entry: applies it unless alreadyDone, drops the redo tail, then trims to the budget.
    void pushEntry(Entry entry, bool alreadyDone);

    // The command continues the newest step, which is at the top of the history: the two become one step under the
    // command's label, undone and redone together (the second digit of a fret joins the first). Otherwise it is
    // pushed as a step of its own. A throwing command is deleted and leaves the history as it was.
    void pushJoined(std::unique_ptr<ScoreEditCommand> command);
    // Undoes the newest step, at the top of the history, and forgets it, as if it had never been made.
    void takeBackNewest();
    // The newest step when it stands at the top of the history (nothing undone after it); nullptr otherwise.
    const QUndoCommand* newestStep() const;

    // Ignored at the bottom or top of the history and while a macro is open; a throwing command leaves index as it was.
    void undo();
    void redo();

    // A second beginMacro while one is open is ignored; an empty macro records nothing.
    void beginMacro(const QString& label);
    void endMacro();

    // Below 1 gives 1 MiB, above 2048 gives 2048 MiB; an unchanged limit runs no listener.
    void setMemoryLimitMiB(int mib);

    // Forgets the whole history, as when a loaded or new score is installed; the state counts as clean.
    void clear();

    // True once, at the first change whose trimming dropped the oldest steps since the history was last cleared,
    // so that the listener says once that the history was shortened; false otherwise.
    bool takeHistoryShortened();
    // How many of the oldest steps trimming has dropped since the history was last cleared: while there are any,
    // undoing everything no longer gives back the score the history started from.
    int droppedSteps() const { return dropped; }

    std::deque<Entry> entries;  // oldest first
    std::unique_ptr<Macro> openMacro;
    std::uint64_t totalCost = 0;  // undone entries included
    std::uint64_t costLimit = defaultCostLimit;
    int index = 0;       // entries applied: next undo is index - 1, next redo index
    int cleanIndex = 0;  // the index that matches the file; -1 when that state can no longer be reached
    std::function<void()> onChanged;

    // True while a step is being applied, undone or redone. The listener runs once the step is over, so what
    // follows the history can wait for it instead of answering every part of the step.
    bool changing() const { return changeDepth > 0; }

    // Groups the edits pushed while it lives into one undo step, and closes the group on every way out, an
    // exception included: a group left open would silently keep Undo and Redo from working. A scope opened while
    // another group is open leaves that group to its owner.
    class MacroScope {
    public:
        MacroScope(MemoryUndoStack& stack, const QString& label);
        ~MacroScope();
        MacroScope(const MacroScope&) = delete;
        MacroScope& operator=(const MacroScope&) = delete;

    private:
        MemoryUndoStack& stack;
        bool owner;
    };

private:
    // Counts a step's work as under way for as long as it lives, a throwing command included.
    class ChangeScope {
    public:
        explicit ChangeScope(int& depth) : depth(depth) { ++depth; }
        ~ChangeScope() { --depth; }
        ChangeScope(const ChangeScope&) = delete;
        ChangeScope& operator=(const ChangeScope&) = delete;

    private:
        int& depth;
    };

    // Drops the oldest entries while over budget, always keeping the two newest undo steps.
    void trim();
    void notify();

    int changeDepth = 0;
    int dropped = 0;                 // oldest steps trimmed away since the last clearing
    bool shorteningReported = false; // the listener was told, since the last clearing
};
