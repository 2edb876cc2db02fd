#pragma once
// The one undo command of score edits: a closure that installs the state after (true) or before (false) the edit.
#include <QString>
#include <QUndoCommand>

#include <cstdint>
#include <functional>
#include <utility>

class ScoreEditCommand : public QUndoCommand {
public:
    // bytes is the caller's estimate of what the closure keeps; the command's own memory and the closure object
    // are added so the undo budget counts them too.
    template <class Closure>
    ScoreEditCommand(const QString& label, Closure closure, std::uint64_t bytes)
        : QUndoCommand(label)
        , apply(std::move(closure))
        , cost(bytes + sizeof(ScoreEditCommand) + sizeof(Closure))
    {
    }

    void undo() override { apply(false); }
    void redo() override { apply(true); }

    std::function<void(bool)> apply;
    std::uint64_t cost;
};
