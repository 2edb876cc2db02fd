#pragma once
// Whole bars as a "bars" payload and back, and bars emptied: the document functions of copying, cutting, pasting
// and clearing bars, each on a working copy of the score document that the caller commits.
#include "editing/bar_run.h"
#include "editing/clipboard/kept_notes.h"
#include "editing/direction_changes.h"
#include "model/json.h"

#include <set>

namespace tesk::editing {

// Where pasted bars go: over the bars from the paste position on (the score growing at its end when they run
// past it), inserted before that position, or appended after the last bar.
enum class BarPlacement { AtSelection, BeforeSelection, AtEnd };

// The headers of bars first to last (0-based, inclusive) and the measures of the track, or of every track, with
// each copied track's strings, capo and kind ("sourceTracks") for a paste onto another tuning.
Json copyBars(const Json& document, int track, int first, int last, bool allTracks);

// Whether pasting the payload at the track (every track for an all-tracks payload) puts notes on another tuning or
// string count than they were copied from, so that the paste asks whether to keep the notes or the fingerings.
bool pasteChangesTuning(const Json& document, int track, const Json& payload);

// Removes bars first to last from every track; when that would leave no bar, the first bar stays, emptied. Lyrics
// lines stay on their bars; the timeline is stamped again. The tempo change and levels for all tracks the bars
// carried go to the start of the bar after them, and so does what they set last for each track's own instrument
// and levels, so that every later bar plays as it did; a tie there that held a cut note is made a normal note.
// Returns the run of bars taken out.
BarRun cutBars(Json& document, int first, int last);

// Pastes a checked "bars" payload `count` times from bar `at` (ignored when appending): an all-tracks payload
// brings its headers and a measure for every track, a one-track payload only the track's measures. Returns the
// first pasted bar. Throws "That paste exceeds the score's supported bar count." when the pasted bars alone, or
// with the score's, pass 100,000; "The copied track count differs from this score. Copy one track to paste
// between scores." for an all-tracks payload of another track count; "The destination track has fewer strings
// than the notes copied from bars 30–31." when a pasted note keeping its fingering names a string the destination
// does not have; "Copy instrument notes to an instrument track, or drum notes to a drum track." for bars of a drum
// track onto an instrument track or the other way round; these before anything changed. With keepNotes, bars
// pasted onto another tuning keep every note's pitch, placed as the pitch tools place the notes they move
// (kept_notes.h), `place` deciding where no string holds some of them; -1 when it cancelled the paste. Without,
// they keep their strings and frets. The timeline's and the placement's errors come last, after the bars were
// pasted: callers paste into a working copy. A direction sign of pasted headers that the score carries already is
// left out; `directions` is told so, and which signs went with the bars the run replaced. The bars after the pasted
// ones keep the tempo they played at: where the pasted bars end at another, a tempo change at the first of them gives
// it back; likewise each track's instrument and levels, whatever the pasted bars set and the bars they replaced had
// set. Bars put in between two bars of an alternate ending join it; a pasted tie that holds nothing where it lands,
// and a tie in the bar after the run that held on the note before the pasted bars, are made normal notes. `run`
// (when given) is told which bars the paste put in: over the selection only those past the score's end.
int pasteBars(Json& document, int track, int at, int count, BarPlacement placement, const Json& payload,
              bool keepNotes = false, const KeptNotesPlacement& place = {},
              DirectionChanges* directions = nullptr, BarRun* run = nullptr);

// Empties every voice of bars first to last in the track, or in every track, stamps the timeline again and turns
// the ties left without their note into normal notes. The tempo changes and levels for all tracks that the
// cleared beats carried stay at their time: on a beat of another track (one made there only where its notes sound
// as they did), else on rests left in the cleared bar, else inside a beat of another track sounding then; what they
// set for their own track (instrument, levels, wah) stays in force at its time on the rests left there. The bars
// (from 0) of the song-wide changes that could be kept no way.
std::set<int> clearBars(Json& document, int track, bool allTracks, int first, int last);

}
