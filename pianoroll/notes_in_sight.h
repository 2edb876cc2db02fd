#pragma once
// Where the piano roll scrolls vertically to show a track's notes when it opens on them: the rows from the
// highest note to the lowest centred in the viewport, or, when they are taller than it, the highest note one row
// below the top.
#include <optional>
#include <vector>

namespace tesk::pianoRoll {

// The scroll value for notes of the given pitches, on rows of rowHeight pixels counted down from topPitch; nothing
// without notes.
std::optional<int> notesScrollValue(const std::vector<int>& pitches, int topPitch, double rowHeight, int viewportHeight);

}
