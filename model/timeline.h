#pragma once
// Keeps the tick positions stored in a document consistent: beat starts within a bar, bar numbers and starts
// across the song.
#include "model/json.h"

#include <cstdint>

namespace tesk::editing {

// Writes "start" into every beat of every voice of a Measure object, each voice running from barStart without
// gaps; empty beats (status 0) take no time. Throws "Score timeline exceeds its supported length." when a beat
// would start past the tick limit.
void stampBeatStarts(Json& measure, std::int64_t barStart);

// Whether every beat of the Measure object holds the start stampBeatStarts would write from barStart.
bool beatStartsMatch(const Json& measure, std::int64_t barStart);

// Renumbers and restamps a whole ScoreDocument: header numbers and starts from tick 960, every track measure's
// headerIndex and beat starts. Every track must hold one measure per header. Throws the timeline error when a
// bar would end past the tick limit; the document is then partly restamped, so callers work on a copy.
void stampTimeline(Json& document);

// Whether bars firstBar.. carry the starts stampTimeline would give them, counted from bar firstBar's own start:
// every later header's start and every beat start of every track's measures. Bars before are not looked at.
bool stampedFrom(const Json& document, int firstBar);

// Restamps bars firstBar.. after their time signatures changed, counted from bar firstBar's own start: header
// starts and the beat starts of every track's measures; numbers and header indices stay. Throws the timeline
// error when a bar would pass the tick limit (the document is then partly restamped).
void restampFrom(Json& document, int firstBar);

}
