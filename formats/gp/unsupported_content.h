#pragma once
// The refusal of a sound file that holds what the score cannot: its text says, in a guitarist's words, what the
// file holds and where, so that the user is not told the file is damaged.
#include <stdexcept>

namespace tesk::gp {

class UnsupportedContent : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}
