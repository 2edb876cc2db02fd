#pragma once
// One empty bar inserted in every track as one undo step, in place: no new score is built; the new bar is
// compiled once, room is reserved beforehand, and undo and redo move the bar out of and back into the score.
// The crash breadcrumbs name the insertion, its undo or redo and the stage each reached.
#include "editing/edit_host.h"
#include "editing/selection.h"
#include "model/json.h"

#include <QString>

#include <optional>

namespace tesk::editing {

// A measure replaced in the same undo step, before the new bar (keyboard and MIDI entry finish the last bar and
// open the next one at once).
struct MeasureReplacement {
    int track = -1;
    int bar = -1;
    Json measure;
};

// Inserts an empty bar at position (0..bars) with the time signature, key signature and triplet feel of the
// template bar, and moves the cursor to `after`. Inside an alternate ending's bracket the bar belongs to that
// ending; a note tied across it is struck again, undone with the insertion. Does nothing without a score or tracks, or while playback runs
// or shows its position. Throws, before anything changed, "Cannot insert a bar at this position." (position or
// template outside the score, or a score of 100,000 bars), "Score timeline exceeds its supported length.",
// "Invalid measure for bar insertion." (a replacement outside the score or not before the new bar) and the
// refusal of a measure that does not compile. With dropsSelection, the insertion, its undo and its redo turn the
// range selection off, as the bars under it move; the entries that add a bar at the end keep it.
void commitInsertBar(EditHost& host, const QString& label, int position, int templateBar, const Selection& after,
                     std::optional<MeasureReplacement> replacement, bool dropsSelection = false);

}
