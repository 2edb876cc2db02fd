// Undo and redo over owned commands with a byte budget, macro grouping and the clean index of the saved state.
#include "editing/memory_undo_stack.h"

#include <algorithm>

MemoryUndoStack::Macro::Macro(const QString& label)
    : QUndoCommand(label)
    , cost(sizeof(Macro))
{
}

MemoryUndoStack::Macro::~Macro()
{
    while (!children.empty())
        children.pop_back();
}

void MemoryUndoStack::Macro::undo()
{
    for (auto child = children.rbegin(); child != children.rend(); ++child)
        (*child)->apply(false);
}

void MemoryUndoStack::Macro::redo()
{
    for (const auto& child : children)
        child->apply(true);
}

MemoryUndoStack::~MemoryUndoStack()
{
    onChanged = nullptr;
    openMacro.reset();
    while (!entries.empty())
        entries.pop_back();
}

void MemoryUndoStack::push(std::unique_ptr<ScoreEditCommand> command)
{
    if (openMacro) {
        {
            const ChangeScope change(changeDepth);
            command->apply(true);
        }
        openMacro->cost += command->cost;
        openMacro->children.push_back(std::move(command));
        return;
    }
    // Read before the move: the braces below are evaluated left to right, so command would already
    // be null when its cost was asked for.
    const std::uint64_t cost = command->cost;
    pushEntry(Entry{std::move(command), cost}, false);
}

void MemoryUndoStack::pushEntry(Entry entry, bool alreadyDone)
{
    // The edit comes before any bookkeeping, so a throw leaves the redo tail and the counters
    // untouched.
    if (!alreadyDone) {
        const ChangeScope change(changeDepth);
        entry.command->redo();
    }

    // With 5 entries and index 3, the two undone ones go together with their cost. A clean index
    // of 5 then names a state that no longer exists and becomes -1, while 3 or less stays as it
    // is.
    while (index < static_cast<int>(entries.size())) {
        totalCost -= entries.back().cost;
        entries.pop_back();
    }
    if (cleanIndex > index)
        cleanIndex = -1;

    totalCost += entry.cost;
    entries.push_back(std::move(entry));
    ++index;

    trim();
    notify();
}

const QUndoCommand* MemoryUndoStack::newestStep() const
{
    if (openMacro || index < 1 || index != static_cast<int>(entries.size()))
        return nullptr;
    return entries.back().command.get();
}

void MemoryUndoStack::pushJoined(std::unique_ptr<ScoreEditCommand> command)
{
    if (newestStep() == nullptr) {
        push(std::move(command));
        return;
    }
    Entry& newest = entries.back();
    auto* macro = dynamic_cast<Macro*>(newest.command.get());
    if (macro == nullptr && dynamic_cast<ScoreEditCommand*>(newest.command.get()) == nullptr) {
        push(std::move(command));
        return;
    }
    {
        const ChangeScope change(changeDepth);
        command->apply(true);
    }
    if (macro == nullptr) {
        // A lone command becomes the first child of a new macro that takes over its entry. Later
        // joins find that macro and append to it.
        auto joined = std::make_unique<Macro>(command->text());
        auto* first = static_cast<ScoreEditCommand*>(newest.command.release());
        joined->cost += first->cost;
        joined->children.emplace_back(first);
        newest.command = std::move(joined);
        macro = static_cast<Macro*>(newest.command.get());
    }
    macro->setText(command->text());
    macro->cost += command->cost;
    macro->children.push_back(std::move(command));
    // Only the growth is added, because the entry's old cost is already in the total. A step of
    // cost 100 joined by one of 40 adds sizeof(Macro) + 40, and a further join of 10 adds just 10.
    totalCost += macro->cost - newest.cost;
    newest.cost = macro->cost;
    // The saved state was the one the joined step has just replaced.
    if (cleanIndex == index)
        cleanIndex = -1;
    trim();
    notify();
}

void MemoryUndoStack::takeBackNewest()
{
    if (newestStep() == nullptr)
        return;
    {
        const ChangeScope change(changeDepth);
        entries.back().command->undo();
    }
    // newestStep has ruled out a redo tail, so the entry just undone is the last one, and a state
    // saved after it cannot be reached again.
    totalCost -= entries.back().cost;
    entries.pop_back();
    --index;
    if (cleanIndex > index)
        cleanIndex = -1;
    notify();
}

void MemoryUndoStack::trim()
{
    // Only applied steps are dropped, and the loop stops at index 2, so the total may stay above
    // the limit when the two newest steps or the undone ones are large.
    while (totalCost > costLimit && index >= 3 && !entries.empty()) {
        totalCost -= entries.front().cost;
        entries.pop_front();
        --index;
        // Indices shift with the front. A clean index of 0 becomes -1, since the state before the
        // dropped step is out of reach, and -1 stays.
        if (cleanIndex >= 0)
            --cleanIndex;
        ++dropped;
    }
}

bool MemoryUndoStack::takeHistoryShortened()
{
    if (dropped == 0 || shorteningReported)
        return false;
    shorteningReported = true;
    return true;
}

void MemoryUndoStack::undo()
{
    if (index < 1 || openMacro)
        return;
    {
        const ChangeScope change(changeDepth);
        entries[static_cast<std::size_t>(index - 1)].command->undo();
    }
    --index;
    notify();
}

void MemoryUndoStack::redo()
{
    if (index >= static_cast<int>(entries.size()) || openMacro)
        return;
    {
        const ChangeScope change(changeDepth);
        entries[static_cast<std::size_t>(index)].command->redo();
    }
    ++index;
    notify();
}

void MemoryUndoStack::beginMacro(const QString& label)
{
    if (openMacro)
        return;
    openMacro = std::make_unique<Macro>(label);
}

void MemoryUndoStack::endMacro()
{
    if (!openMacro)
        return;
    // openMacro is emptied before the entry is recorded, since undo, redo and newestStep refuse
    // while it is set and the listener runs inside pushEntry.
    std::unique_ptr<Macro> macro = std::move(openMacro);
    if (macro->children.empty())
        return;
    const std::uint64_t cost = macro->cost;
    pushEntry(Entry{std::move(macro), cost}, true);
}

void MemoryUndoStack::setMemoryLimitMiB(int mib)
{
    const std::uint64_t limit =
        mib < 1 ? bytesPerMiB : static_cast<std::uint64_t>(std::min(mib, 2048)) * bytesPerMiB;
    if (limit == costLimit)
        return;
    costLimit = limit;
    trim();
    notify();
}

void MemoryUndoStack::clear()
{
    // The commands are deleted without being undone, so the score keeps its present state and that
    // becomes index 0.
    openMacro.reset();
    while (!entries.empty())
        entries.pop_back();
    totalCost = 0;
    index = 0;
    cleanIndex = 0;
    dropped = 0;
    shorteningReported = false;
    notify();
}

void MemoryUndoStack::notify()
{
    if (onChanged)
        onChanged();
}

// owner is settled before beginMacro runs, because afterwards a macro is open in either case.
MemoryUndoStack::MacroScope::MacroScope(MemoryUndoStack& stack, const QString& label)
    : stack(stack)
    , owner(stack.openMacro == nullptr)
{
    stack.beginMacro(label);
}

MemoryUndoStack::MacroScope::~MacroScope()
{
    if (!owner)
        return;
    // The edits already applied stay recorded, so that Undo can take them back; the listener's failure has
    // nowhere to go from a destructor.
    try {
        stack.endMacro();
    } catch (...) {
    }
}
