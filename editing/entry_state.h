#pragma once
// What keyboard entry keeps between keys: the duration and velocity of new beats and notes, the digit that may
// begin a two-digit fret with the clock that times the second digit, and the fret, pitch and string a caller
// hands to the next digit key.
#include "model/defaults.h"
#include "model/json.h"

#include <cstdint>
#include <functional>

class QUndoCommand;

namespace tesk::editing {

// Times the second digit of a two-digit fret. The clock gives milliseconds of a steady clock; tests give their
// own, so that no test waits.
class FretDigitTimer {
public:
    FretDigitTimer();

    void restart();
    void invalidate() { running = false; }
    bool isValid() const { return running; }
    // Milliseconds since the last restart; meaningful only while valid.
    std::int64_t elapsed() const;

    std::function<std::int64_t()> clock;

private:
    std::int64_t started = 0;
    bool running = false;
};

struct EntryState {
    // The duration of every beat entry creates, and the velocity of every note.
    Json entryDuration = defaults().at("Duration");
    int entryVelocity = 95;
    // The single-digit fret just typed, a candidate first digit of a two-digit fret; -1 when none.
    int pendingFretDigit = -1;
    // The undo step the pending digit made, which a second digit replaces; nullptr when that digit changed nothing.
    const QUndoCommand* fretStep = nullptr;
    FretDigitTimer fretDigitTimer;
    // Set by a caller around one digit key: the fret to enter, a pitch to place on a free string, and the string
    // that pitch should go to; -1 when not set.
    int forcedFret = -1;
    int pitchOverride = -1;
    int preferredString = -1;
};

}
