#pragma once
// The tie rules of the editor: repairing ties that no longer continue anything, tying a beat or a note to the
// previous note on its string, and copying a beat to the end of its voice.
#include "model/json.h"

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace tesk {
class Score;
}

namespace tesk::editing {

// Walks one track of a document, each voice on its own and across bar lines, and turns every tie note that does
// not continue the previous note on its string (same fret, reaching at least to the tie's start) into a normal
// note, except one held on from its own grace note (heldFromItsGrace), which continues that. True when one was
// changed; a track the document does not have gives false. Beats that sound need a stamped numeric "start".
bool repairTies(Json& document, int track);

// The same repair of one live track whose measures at some bars are replaced by edited ones (bar -> measure): the
// walk reads an edited measure where there is one, and a live measure that needs a repair is copied into
// `edited` and repaired there, so the live track is never copied whole. True when a note was changed.
bool repairTies(const Json& liveTrack, std::map<int, Json>& edited);

// The tie notes of bars first to last (from 0) of a track that hold nothing by the rule the page, playback and the
// MIDI export share (no note of the same pitch reaching their beat, a harmonic or a grace note of their own) made
// normal notes at their fret, so that they are written as they sound; the walk enters them from the bar before. A
// tie held on from its own grace note stays: it sounds once, from its grace. The document must be stamped. True
// when a note was changed.
bool strikeTiesHoldingNothing(Json& document, int track, int first, int last);

// The same repair of one measure of the track walked alone, for a bar that gets an empty bar put before it: a tie
// note that continues nothing within the measure has nothing left to hold on from, unless its own grace note.
// True when a note was changed.
bool repairTiesAfterEmptyBar(Json& measure, const Json& track);

// Ties every string of the cursor beat that holds no note to the previous note on that string, searching back
// across bar lines in the live document; a rest or a note that is neither normal nor tied ends the search. A
// cursor just after the last beat first gets a rest beat of `duration`. True when the measure changed.
bool tieBeat(const Score& score, Json& measure, int track, int bar, int voice, int beat, int stringCount,
             const Json& duration);

// Unties a tie note on the string, or ties the string to the previous note on it (the cursor bar read from the
// working copy, earlier bars from the live document), creating the note and, after the last beat, the beat.
bool tieNote(const Score& score, Json& measure, int track, int bar, int voice, int beat, int string,
             const Json& duration);

// Why "Tie Note" writes no tie on the string at the cursor: the sentence for the status bar when no note before the
// cursor on its string can be tied to.
std::string noTieSourceReason();

// Tie Beat's account of the ties it left out, each string with the reason struckTieReason gave for it: "Nothing to
// tie to on strings 1, 3 and 4: their notes end before this beat."; short enough for the status bar beside the
// window's other fields.
std::string tiesLeftOutText(const std::vector<std::pair<int, std::string>>& leftOut);

// Tie Note's sentence where it took off the tie's harmonic of the type given (1 natural to 5 semi): "Tied without
// its pinch harmonic: a tie sounds as the note it holds."
std::string harmonicTakenOffText(int harmonicType);

// The ties Tie Beat added to a beat that would hold nothing, taken out again: whether any tie it added is left, and
// why the others were left out ("Nothing to tie to on string 2: ..."), empty where none was.
struct TiesLeftOut {
    bool anyKept = false;
    std::string reason;
};
TiesLeftOut leaveOutTiesThatHoldNothing(const Score& score, const Json& before, Json& measure, int track, int bar,
                                        int voice, int beat, int stringCount);

// Why a tie on the string at the cursor beat of `measure` (the edited copy of the cursor's bar) would hold nothing
// and be struck as a note of its own, by the rule the page, playback and the export share: the note before it on
// the string ends before its beat, or a grace note or harmonic of its own is picked anew. None when it holds that
// note on, or its own grace note, or when there is no tie there.
std::optional<std::string> struckTieReason(const Score& score, const Json& measure, int track, int bar, int voice,
                                           int beat, int string);

// Where the tie on the string at the cursor beat of `measure` would hold the note before it on but for a harmonic
// of its own, which no held note takes on: takes the harmonic off the tie and says so for the status bar
// (harmonicTakenOffText). None, changing nothing, anywhere else.
std::optional<std::string> takeOffHarmonicTheTieCannotCarry(const Score& score, Json& measure, int track, int bar,
                                                            int voice, int beat, int string);

// A note of one voice of a track: bar, beat among the voice's beats, note among the beat's notes.
using NoteIndex = std::tuple<int, int, int>;

// The note at (bar, beat, note) of the voice and the tie notes that continue it: walking the voice's later beats
// across bar lines, the first note on its string of each beat either continues the chain (a tie) or ends it; a
// beat without a note on the string is passed over. Empty when the indices address no note, or one without a
// string, in a track's "measures" array.
std::vector<NoteIndex> tieChain(const Json& measures, int bar, int voice, int beat, int note);

// Appends a copy of a non-empty beat at the end of its voice, without its chord diagram.
bool copyBeatToEnd(Json& measure, int voice, int beat);

}
