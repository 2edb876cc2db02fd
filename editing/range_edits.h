#pragma once
// The score page's range selection from the keyboard, and the edits keyboard entry makes over a range instead of
// at the cursor: dead notes, ghost notes and deleting the selected beats. Also the walk over the selected beats
// that every range command shares.
#include "editing/edit_host.h"
#include "model/json.h"

#include <functional>

class ScorePage;

namespace tesk::editing {

// The bars a range selection spans, the smaller anchor bar first.
struct RangeBars {
    int first = 0;
    int last = 0;
};
RangeBars rangeBars(const ScorePage& page);

// Visits every beat of the selected bars of a track in `measures` (indexed by bar; null entries are skipped)
// whose (bar, "start") lies in the page's range, bar by bar, voice 0 before voice 1, and only the cursor voice
// unless the selection is whole-bar.
void forEachSelectedBeat(const ScorePage& page, Json& measures,
                         const std::function<void(int bar, int voice, Json& beat)>& visit);

// The measures array of the track of a partial document made by trackWorkingCopy.
Json& workingMeasures(Json& partial, int track);

// Clears the range selection: range, drag, whole-bar and extension flags.
void clearRange(ScorePage& page);

// True for an empty list; with ghost, when every note is a ghost note; otherwise when every note is dead.
bool allDeadOrGhost(const std::vector<Json*>& notes, bool ghost);

// Moves the beats of a voice that do not lie in the page's range to the front, in their order, and returns the
// new end; the caller erases the tail.
Json::iterator removeSelectedBeats(const ScorePage& page, Json& beats, int bar);

// Grows or shrinks the range from the keyboard by one beat or, with bars, by one bar (Qt::Key_Left or
// Qt::Key_Right); a range not made by these keys, or made by the other kind of step, starts anew at the cursor.
void extendSelection(EditHost& host, int key, bool bars);

// "X" and "O" over a range: every note of the selected beats becomes dead (normal when all already are), or a
// ghost note (losing the flag when all already have it), as one undo step; the range stays.
void toggleRangeNotes(EditHost& host, bool ghost);

// Backspace and Delete over a range: the selected beats are removed, their bars left short, the track's ties
// repaired, as one undo step; the range is cleared once it succeeded.
void deleteSelectedBeats(EditHost& host);

}
