#pragma once
// What the rhythm, effect, dynamic, wah, octave, fingering and bar-notation actions show for the beat and note
// under the cursor: their check marks, the tuplet and sound-duration faces and the entry velocity, computed from
// the document without touching a widget.
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "editing/selection.h"
#include "model/json.h"

namespace tesk {
class Score;
}

namespace tesk::rhythmSync {

// The page cursor and selection the marks are read for.
struct Cursor {
    editing::Selection at;
    bool rangeSelection = false;
    bool wholeBarSelection = false;
    int anchorBar = 0;
    int endBar = 0;
    // Whether the range selection contains (bar, tick); read only for a range within one bar.
    std::function<bool(int bar, std::int64_t tick)> selectionContains;
};

struct Marks {
    // Each action id with its check mark, in the order the marks are set.
    std::vector<std::pair<QString, bool>> checks;
    bool forceTupletBracket = false;
    // The duration the rhythm marks show: the cursor beat's, or the entry duration.
    Json durationSource;
    int tupletEnters = 1;
    int tupletTimes = 1;
    // "100%" for a note that sounds its whole beat.
    QString soundDuration;
    // The velocity of the note on the cursor string, when there is one.
    std::optional<int> velocity;
    // The ticks a new beat would take.
    int entryLength = 0;
};

// The marks at the cursor; entryDuration stands for the cursor beat's duration where there is none (after the
// last beat, on an empty beat, and always in the piano-roll layout). A cursor outside the score gives no beat.
Marks marksAt(const Score& score, const Cursor& cursor, const Json& entryDuration, bool pianoRollLayout);

// The beat of a voice at the cursor, or nullptr when the cursor stands after the last beat or outside the score.
const Json* cursorBeat(const Score& score, int track, int bar, int voice, int beat);

// The dynamic level 0 (ppp) .. 7 (fff) of a velocity: (velocity - 7) / 16, limited to 0..7.
int dynamicLevel(int velocity);

// "ppp", "pp", "p", "mp", "mf", "f", "ff", "fff".
const std::vector<QString>& dynamicNames();

// The decimal tempo a tempo-lane value shows: rounded half away from zero, limited to 1..1000.
int shownTempo(double value);

}
