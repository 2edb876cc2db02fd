#pragma once
// A compiled bar brought up to date with its bar header alone, for edits that change headers but no notes.
#include "model/json.h"
#include "model/measure.h"

namespace tesk {

// Sets what a compiled measure takes from its bar header (time signature, start and length, repeats, alternate
// endings, key, marker, directions, triplet feel, beams) and the duration mismatch that its length gives; the
// beats stay. Throws as compileMeasure does for a header it cannot read, with the measure left as it was.
void refreshHeaderFields(const Json& header, Measure& measure);

}
