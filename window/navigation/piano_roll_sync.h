#pragma once
// How the piano-roll pane follows the window: the score installed, the cursor's track, voice and bar, the
// transposition of the shown track, the length new notes take, and the piano-roll preferences. Plain steps over the
// view, so they are tested without a window.
#include "model/json.h"

class PianoRollView;
struct Preferences;

namespace tesk {
class Score;
}

namespace tesk::pianoRollSync {

// The window's cursor as the piano roll follows it.
struct Cursor {
    int track = 0;
    int voice = 0;
    int bar = 0;
};

// After a new score: the first track's first voice, the cursor at the first bar's start, the view at the left and
// on the track's notes.
void resetToStart(PianoRollView& view);

// After a cursor move: a changed transposition or voice, another track or another score bring the view along, and
// its cursor then moves to the start of the cursor's bar.
void followCursor(PianoRollView& view, Cursor cursor, int transposition);

// After the cursor took another track: the view shows it (with the cursor's voice and the track's transposition)
// and puts its cursor at the start of the cursor's bar; on the same track only another voice is followed.
void followTrack(PianoRollView& view, Cursor cursor, int transposition);

// The grid step and length of new notes: the ticks of the window's entry duration, at least 1.
int insertionLength(const Json& duration);
void setInsertionLength(PianoRollView& view, int length);

// Everything the pane needs when the piano-roll layout is shown: the score, the preferences (opacity, wheel
// bindings, zooms without notice), the transposition, the grid step and the cursor.
void showLayout(PianoRollView& view, const Score* score, const Preferences& preferences, Cursor cursor,
                int transposition, int length);

}
