#pragma once
// A failure inside a dialog's own reaction (its accept, a button's slot) must not cross the modal loop: the
// reaction keeps the message and closes the dialog as rejected, and the runner throws it once the loop is over,
// where the command that opened the dialog shows it and commits nothing.
#include <QDialog>

#include <exception>

namespace tesk::dialogs {

// Keeps the message on the dialog and closes it as rejected.
void keepFailure(QDialog& dialog, const std::exception& error);

// Throws the kept message, if any, and forgets it.
void throwKeptFailure(QDialog& dialog);

// Runs a reaction of the dialog; a standard exception is kept as above.
template<typename Reaction>
void guardedReaction(QDialog& dialog, Reaction&& reaction) noexcept
{
    try {
        reaction();
    } catch (const std::exception& error) {
        keepFailure(dialog, error);
    }
}

}
