#pragma once
// What installing a score decides without a window: the cursor record carried by every edit, where a restored
// cursor lands in a changed score, the track selector's texts and whether the lower pane must be fitted.
#include <QString>

#include "editing/selection.h"

namespace tesk {
class Score;
}

namespace tesk::installation {

// The edit cursor: 0-based track, bar, voice and beat (beat may equal the voice's beat count: after the last
// beat), 1-based string.
using Selection = editing::Selection;

// The selection clamped to the score: the last track or bar for one past the end, 0 for a negative one, a beat
// no further than after the last beat of its voice, a string no higher than the track's count.
Selection clampSelection(const Selection& selection, const Score& score);

// "1 - Rivare" for the first track named "Rivare".
QString trackSelectorText(int track, const QString& name);

// A reset installation, a first score or a changed track count fits the lower pane again.
bool fitsLowerPane(bool reset, const Score* previous, const Score& next);

}
