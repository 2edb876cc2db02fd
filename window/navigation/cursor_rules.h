#pragma once
// The availability rules that look into the score at the cursor: moving a note to the active voice and forcing a
// tuplet bracket. The single-note moves ask the editing command's own target search.
#include <QString>

#include <cstdint>
#include <functional>

namespace tesk {
class Score;
}

namespace tesk::availability {

struct RuleCursor {
    int track = 0;
    int bar = 0;
    int voice = 0;
    int beat = 0;
    int string = 1;
    std::int64_t tick = 0;  // the cursor's absolute tick
    bool rangeSelection = false;
    bool wholeBarSelection = false;
    bool notationEntry = false;
    bool onNote = false;
    bool busy = false;  // loading, saving or playing
};

// "Voice_MoveNoteToActive": the other voice of the cursor bar has a beat at the cursor tick with a note on the
// cursor string.
bool otherVoiceHasNote(const Score& score, const RuleCursor& cursor);

// "Note_ForceTupletBracket": some tuplet bracket of the cursor bar holds the cursor beat or, with a selection, a
// selected beat (selectionContains takes a bar and a tick).
bool tupletBracketAtCursor(const Score& score, const RuleCursor& cursor,
                           const std::function<bool(int bar, std::int64_t tick)>& selectionContains);

}
