#pragma once
// What a table case expects of a call that may refuse its input: acceptance, a runtime error with the exact
// user-facing sentence, or an error of the JSON library whose text contains the given words.
#include "model/json.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace tesk::testing {

struct Outcome {
    enum Kind { accepted, refused, libraryError };
    Kind kind = accepted;
    std::string text;
};

inline Outcome accepted()
{
    return {};
}

inline Outcome refused(const char* message)
{
    return {Outcome::refused, message};
}

inline Outcome libraryError(const char* words)
{
    return {Outcome::libraryError, words};
}

// Runs the call and checks it against the expected outcome; the case name labels any failure.
template<typename Call>
void expectOutcome(const Outcome& expected, const std::string& name, Call&& call)
{
    try {
        call();
        EXPECT_EQ(expected.kind, Outcome::accepted) << name << ": accepted, expected \"" << expected.text << "\"";
    } catch (const Json::exception& error) {
        EXPECT_EQ(expected.kind, Outcome::libraryError) << name << ": " << error.what();
        EXPECT_NE(std::string(error.what()).find(expected.text), std::string::npos) << name << ": " << error.what();
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(expected.kind, Outcome::refused) << name << ": " << error.what();
        EXPECT_EQ(error.what(), expected.text) << name;
    }
}

}
