#pragma once
// What follows bars put into or taken out of the live score in place, for the commits that move bars without
// building a new score: the bars after them retimed in the document and the compiled records alike, the held
// length warning released, and the cursor put back.
#include "editing/edit_host.h"
#include "editing/selection.h"
#include "model/json.h"

class ScorePage;

namespace tesk {
class Score;
}

namespace tesk::editing {

// Writes bar numbers, starts and header indices, and every beat start, from the bar at `from` to the last, in
// the document and in the compiled records alike; a bar starts where the bar before it ends (bar 1 at 960).
void retimeBars(Score& score, int from);

// Whether the document holds from the bar at `from` on the numbers, header indices and starts that retimeBars
// writes, so that retiming after bars moved gives those bars back exactly as they were.
bool retimedFrom(const Json& document, int from);

// The bar whose wrong length was held back while the cursor worked in it shows its warning once more.
void releaseHeldWarning(EditHost& host, Score& score);

// The page cursor at the selection, each part clamped to the score: the track, the bar, a voice of 0 or 1, and a
// string of the chosen track; the remembered free tick is dropped.
void restoreBarCursor(const Score& score, ScorePage& page, const Selection& selection);

}
