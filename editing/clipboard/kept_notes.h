#pragma once
// Bars pasted with "Keep Notes" onto a track of another tuning: every note keeps its pitch where a string of the
// track holds it within its frets, a chord taking the shape one hand plays there, as the pitch tools place the
// notes they move; the notes no string holds there are left to the placement the paste is given, which asks.
#include "model/json.h"
#include "tools/pitch_scope.h"

#include <functional>
#include <optional>
#include <vector>

namespace tesk::editing {

// Places pasted notes as a pitch tool places the notes it moved (refingerTouchedTracks): `song` holds the tracks
// with the tuning their notes were copied from, and no notes; `moved` the same tracks with their own tuning and the
// pasted notes at their bars, each fret the distance above its string's open pitch in `song` of the pitch it
// sounds; `struck` the pasted ties that hold nothing. The song with the notes placed, or nothing to cancel.
using KeptNotesPlacement = std::function<std::optional<Json>(const Json& song, const Json& moved,
                                                             const std::vector<int>& tracks,
                                                             const StruckTiesByTrack& struck)>;

// The placement without a question: every note within the neck, or the paste refused with "Some pasted notes fit
// no string of their track within its frets, in bars 3–4." naming where.
std::optional<Json> placeKeptNotesWithinNeck(const Json& song, const Json& moved, const std::vector<int>& tracks,
                                             const StruckTiesByTrack& struck);

// A track whose pasted bars keep their pitches, and the tuning they were copied with ("sourceStrings",
// "sourceCapo").
struct KeptNotesTrack {
    int track = 0;
    Json source;
};

// Places the notes of bars first to last (from 0, stamped) of the tracks, pasted with the strings and frets of the
// tuning they were copied with, through `place` (placeKeptNotesWithinNeck when empty). False when it cancelled;
// the document then keeps the notes as pasted.
bool keepPastedPitches(Json& document, const std::vector<KeptNotesTrack>& tracks, int first, int last,
                       const KeptNotesPlacement& place);

}
