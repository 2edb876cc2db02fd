#pragma once
// The message an action fails with, for tests that compare refusals by their sentence.
#include <exception>
#include <functional>
#include <string>

// The exception's message; `none` when the action throws nothing.
inline std::string messageOf(const std::function<void()>& action, const char* none = "")
{
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return none;
}

// The exception's message; "no error" when the action throws nothing.
inline std::string errorOf(const std::function<void()>& action) { return messageOf(action, "no error"); }
