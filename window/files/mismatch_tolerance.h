#pragma once
// Whether the bar being edited keeps its wrong length tolerated when an undo or redo installs a whole new score:
// a mismatch that arises while the user works in the bar under the cursor is not reported until the cursor
// leaves it, and an undo or redo must not bring the warning back early.
namespace tesk {
class Score;
}

namespace tesk::overview {

// Carries the tolerance of bar (track, bar) from the old score into the new one when the cursor (cursorTrack,
// cursorBar) stands in that bar and both scores have the same shape: a bar without mismatch is not tolerated; a
// mismatched one keeps the old tolerance when it was mismatched before, else it is tolerated.
void carryMismatchTolerance(const Score* previous, Score& next, int cursorTrack, int cursorBar, int track, int bar);

}
