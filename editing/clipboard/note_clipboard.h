#pragma once
// Part of a bar as a "notes" payload and back: the beats of a tick range of one bar, from every voice, with starts
// made relative to the range; pasted into a measure at a tick, moved to other strings when the tracks differ
// (keeping the fingering or the sounding pitch), the gaps closed with rests, the source voice into the cursor voice.
#include "editing/clipboard/kept_notes.h"
#include "model/json.h"

#include <QString>

#include <optional>

namespace tesk::editing {

// A track's capo as the clipboard reads it: the track's "offset", limited to 0 to 36.
int clipboardCapo(const Json& track);

// Whether a payload's source strings and capo differ from the track's, so that pasting asks how to place the
// notes; a payload without source strings never differs.
bool tuningsDiffer(const Json& payload, const Json& track);

// The beats of the track's measure at bar, every voice, whose start lies in [fromTick, toTick] (absolute) and that
// are not empty, with the source track's tuning, capo and percussion flag. "length" is 0 when nothing was taken.
Json copyNotes(const Json& document, int track, int bar, int voice, long long fromTick, long long toTick);

// Pastes a checked "notes" payload into the measure (of a bar starting at barStart) at the absolute tick: the
// source voice into `voice`, another copied voice into the other one, every beat after the tick moved later. Notes
// keep their frets, and shift strings with the lowest string when the string counts differ; `leftOut`, when given,
// counts the notes left out for lying on strings the track lacks. Returns the index of
// the first pasted beat of the source voice, -1 when it gave none. Throws the refusal's sentence, the measure then
// half edited.
int pasteNotes(Json& measure, const Json& track, long long barStart, int voice, long long tick, const Json& payload,
               int* leftOut = nullptr);

// The status bar's sentence after a paste that kept the fingerings left out notes on strings the track lacks.
QString leftOutNotesText(int count);

// Pastes as pasteNotes does into `measure`, bar `bar` of the track in the document (the measure as the paste
// edits it, the document as it stands), every note keeping the pitch it sounded where it was copied: placed, with
// the other pasted notes, as the pitch tools place the notes they move (kept_notes.h), `place` deciding where no
// string holds some of them within the frets. The pasted notes are placed on their own, as the first beats of an
// otherwise empty bar, so that a question names the bar they land in. None when `place` cancelled, the measure
// then unchanged. A payload that names no tuning keeps its frets, as pasteNotes does.
std::optional<int> pasteNotesKeepingPitches(Json& measure, const Json& document, int track, int bar, int voice,
                                            long long tick, const Json& payload, const KeptNotesPlacement& place);

// Throws "Copy instrument notes to an instrument track, or drum notes to a drum track." when notes copied from a
// drum track (the copy's "percussion" flag) land on an instrument track, or the other way round: a drum's note
// number is no fret, nor a fret a drum.
void refuseOtherTrackKind(const Json& copiedFromDrums, const Json& track);

// Durations adding up to the ticks at the least cost (plain values before dots, dots before tuplets), longest
// first; empty for 0 or less. Throws "This insertion would split a beat at an unsupported rhythmic position." when
// none do, and "The pasted rhythm contains too many beats." past 4,096 of them.
Json durationFragments(int ticks);

}
