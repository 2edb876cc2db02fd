#pragma once
// Writes a time signature into a range of bar headers of a document and restamps its timeline.
#include "model/json.h"

namespace tesk::editing {

// Bars firstBar..lastBar (none when lastBar < firstBar) get the numerator, a fresh "Duration" of the denominator
// and the beams [2, 2, 2, 2]; then bar numbers and start ticks of the whole document are restamped. Throws "Score
// timeline exceeds its supported length." when a bar would start past the tick limit (the document is then
// partly written: callers work on a copy).
void setTimeSignature(Json& document, int firstBar, int lastBar, int numerator, int denominator);

}
