#pragma once
// How the piano roll's note edits reshape the beats of one voice: edited copies of the touched bars, notes taken
// out, a beat found or made at a tick, a note's length spread over the rests after it and continued into the
// following bars as tied notes, the score lengthened by bars when a note reaches past its end, and the commit of
// the edited bars as one undo step.
#include "editing/beat_split.h"
#include "editing/edit_host.h"
#include "editing/rhythmic_parts.h"
#include "editing/selection.h"
#include "editing/ties.h"
#include "model/json.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tesk {
class Score;
struct Track;
}

namespace tesk::pianoRoll {

// The splitting of spans and beats the edits share with the other editors.
using editing::lengthFraction;
using editing::longestSplitSpan;
using editing::rhythmicParts;
using editing::splitBeat;
using editing::writtenTicks;

// Edited copies of bars of one track, by bar index; filled on first touch, committed once at the end.
using WorkingMeasures = std::map<int, Json>;

// The most bars one edit appends to reach a note's end.
inline constexpr int mostAppendedBars = 256;

// The working copy of a bar, copied from the track's "measures" array when the map has none yet.
Json& workingMeasure(WorkingMeasures& working, const Json& measures, int index);

// Erases the notes (largest index first, so no removal shifts another); a beat left without notes becomes a rest
// of the same length. Positions outside the bars, beats or notes are passed over.
void removeNotes(const Json& measures, WorkingMeasures& working, int voice, const std::set<editing::NoteIndex>& notes);

// The index of the voice's beat that starts at tick, splitting the beat that covers it or filling the gap before
// it with rests and a new beat of the grain's value. Placeholder beats are dropped first. -1, the measure as it
// was, when the span before or after the tick has no notated spelling or when no new beat fits before the bar's
// end: a note must never land before its tick or make the bar overflow.
int beatStartingAt(Json& measure, int voice, int measureStart, int measureLength, int tick, int grain);

// A note alone in its beat takes the length over the plain rests after it: its beat becomes the first duration
// of the length, the rest follows as rest beats with tied notes, and the rests left over are spelled again. False,
// nothing changed, when the note shares its beat, is not a normal note, or the length has no spelling there.
bool tieIntoRests(const Json& measures, WorkingMeasures& working, const Track& track, int bar, int voice, int beat,
                  int note, int length);

// Where a note's last piece in its bar lies: its beat, its index in that beat, and the beat's start tick.
struct NotePiece {
    int beat = 0;
    int note = 0;
    long long start = 0;
};

// Writes the part of a placed note inside its bar with the rhythm it sounds, for a note that tieIntoRests could
// not spread (it shares its beat, or other notes follow): a beat longer than the note is cut where the note ends,
// its other notes going on as ties; a note longer than its beat goes on as tied notes through the following beats
// of the bar, cutting the beat where it ends. The note's last piece in the bar, for tieAcrossBars to go on from;
// none, the bar as it was, when the beats cannot be written so (the note then keeps its length as a fraction of
// its beat).
std::optional<NotePiece> fitNoteToBeats(const Json& measures, WorkingMeasures& working, const Track& track, int bar,
                                        int voice, int beat, int note, int length);

// Continues a note whose length passes its bar's end into the following bars as tied notes, splitting their beats
// where it ends. False when the track ends first, when a beat there is full or already sounds the string.
bool tieAcrossBars(const Json& measures, WorkingMeasures& working, const Track& track, int bar, int voice, int beat,
                   int note, int length);

// Writes a placed note's length as it sounds: over the rests after it (tieIntoRests), else through the beats of
// its bar (fitNoteToBeats), then into the following bars (tieAcrossBars), whose answer it gives.
bool spreadPlacedNote(const Json& measures, WorkingMeasures& working, const Track& track, int bar, int voice, int beat,
                      int note, int length);

// Closes the voice of every working bar with rests up to the bar's end where the edit left it shorter than the
// document's voice, which filled its bar or held nothing: a note edit must not leave a bar short.
void fillVoicesToBarEnd(WorkingMeasures& working, const Json& measures, const Track& track, int voice);

// The score with empty bars appended (time, key and triplet feel of the last bar) until its end reaches endTick;
// null when it already does or when mostAppendedBars bars would not. The model's refusals propagate.
std::shared_ptr<Score> extendedScore(const Score& score, long long endTick);

// Commits the working copies that differ from the document's bars as one undo step, their beats' notes in string
// order: the whole extended document when bars were appended, one bar, or a partial document of several. Nothing
// when none differs.
void commitWorkingMeasures(editing::EditHost& host, WorkingMeasures working, const Json& measures,
                           const std::shared_ptr<Score>& extended, int track, const QString& label,
                           const editing::Selection& selection);


}
