#pragma once
// The sentence a failed command shows the user. Our own failures carry theirs; an error raised inside the JSON
// library tells only how the program stumbled over its own data, which says nothing to a guitarist.
#include <QString>

#include <exception>

namespace tesk {

// Shown in place of such an error; the command left the score as it was.
inline constexpr const char* internalFailureText =
    "This command met something in the score it cannot work with yet, so the score was left as it was.";

// The error's own text, or internalFailureText for an error of the JSON library, whose text goes to standard error
// for whoever traces the fault.
QString failureText(const std::exception& error);

}
