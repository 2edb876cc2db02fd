#pragma once
// Whole bars as a "bars" payload and back, and bars emptied: the document functions of copying, cutting, pasting
// and clearing bars, each on a working copy of the score document that the caller commits.
#include "model/json.h"

#include <set>

namespace tesk::editing {

// Where pasted bars go: over the bars from the paste position on (the score growing at its end when they run
// past it), inserted before that position, or appended after the last bar.
enum class BarPlacement { AtSelection, BeforeSelection, AtEnd };

// The headers of bars first to last (0-based, inclusive) and the measures of the track, or of every track.
Json copyBars(const Json& document, int track, int first, int last, bool allTracks);

// Removes bars first to last from every track; when that would leave no bar, the first bar stays, emptied. Lyrics
// lines stay on their bars; the timeline is stamped again.
void cutBars(Json& document, int first, int last);

// Pastes a checked "bars" payload `count` times from bar `at` (ignored when appending): an all-tracks payload
// brings its headers and a measure for every track, a one-track payload only the track's measures. Returns the
// first pasted bar. Throws "That paste exceeds the score's supported bar count." when the pasted bars alone, or
// with the score's, pass 100,000; "The copied track count differs from this score. Copy one track to paste
// between scores." for an all-tracks payload of another track count; "The destination track has fewer strings
// than the copied notes." when a pasted note names a string the destination does not have; these before anything
// changed. The timeline's error comes last, after the bars were pasted: callers paste into a working copy. The bars
// after the pasted ones keep the tempo they played at: where the pasted bars end at another, a tempo change at the
// first of them gives it back. Bars put in between two bars of an alternate ending join it, and a tie in the bar
// after the run that held on the note before the pasted bars is made a normal note.
int pasteBars(Json& document, int track, int at, int count, BarPlacement placement, const Json& payload);

// Empties every voice of bars first to last in the track, or in every track, stamps the timeline again and turns
// the ties left without their note into normal notes. The tempo changes and levels for all tracks that the
// cleared beats carried stay at their time: on a beat of another track, or else on rests left in the cleared bar.
// The bars (from 0) of those that could be kept neither way.
std::set<int> clearBars(Json& document, int track, bool allTracks, int first, int last);

}
