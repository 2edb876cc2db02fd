#pragma once
// Which notes a pitch tool (transposition, modal shift) changes: a bar range, the range selection or the whole
// track, on one track or on every track, and the refingering of the touched tracks afterwards.
#include "model/json.h"
#include "tools/retune.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace tesk::editing {

struct PitchScope {
    enum class Kind { BarRange, Selection, WholeTrack };
    Kind kind = Kind::WholeTrack;
    int track = 0;            // the cursor's track
    bool allTracks = false;
    int firstBar = 0;         // 0-based, resolved for the kind; no note is visited when lastBar < firstBar
    int lastBar = -1;
    // The range selection (used by Kind::Selection).
    std::int64_t firstTick = 0;
    std::int64_t lastTick = 0;
    int voice = 0;
    bool wholeBars = false;
};

// Changes a note's pitch: receives the note and its track (read only).
using PitchChange = std::function<void(Json& note, const Json& track)>;

// The ties that hold nothing (tools/struck_tie_places.h) of tracks of a song, by track.
using StruckTiesByTrack = std::map<int, NotePlaces>;

// Walks the song's touched tracks (the cursor's, or all; never a percussion track) and calls `change` on every
// note of the scope but dead ones. A tie stays one pitch: a tied note that holds the note it continues follows
// it, changed with it also past the scope and left alone when that note is not changed; a tie that holds nothing
// is struck again and changes as the note it sounds. Returns the touched tracks in order; `struck`, when given,
// receives the ties of the touched tracks, as they were before the change, that hold nothing.
// Malformed notes make the JSON library throw.
std::vector<int> walkPitchScope(Json& song, const PitchScope& scope, const PitchChange& change,
                                StruckTiesByTrack* struck = nullptr);

// The same walk reading the notes it would change, for a count of what a tool would change.
using PitchVisit = std::function<void(const Json& note, const Json& track)>;
std::vector<int> visitPitchScope(const Json& song, const PitchScope& scope, const PitchVisit& visit);

// The notes of a song in the order the walk takes them, read once, so that a count a dialog repeats on every
// change walks plain lists instead of the song.
struct ScopeNote {
    int bar = 0;
    std::int64_t start = 0;
    std::int64_t string = 0;
    std::int64_t type = 1;   // 2 tie, 3 dead
    std::int64_t fret = 0;
    std::int64_t sound = 0;  // what it sounds, a harmonic at its own pitch, where its string is the track's
    bool onString = false;   // the string is one of the track's
    std::size_t beat = 0;    // where it is in its voice's beats
    std::size_t position = 0; // and in its beat's notes
    // A tie that holds the note before it (tools/struck_tie_places.h): it keeps that note's pitch, moved with it.
    bool heldTie = false;
};

struct ScopeTrack {
    bool percussion = false;
    int capo = 0;
    std::vector<int> openPitches;                  // string 1 first
    std::array<std::vector<ScopeNote>, 2> voices;  // in bar and beat order
    NotePlaces struck;                             // its ties that hold nothing
};

using ScopeNotes = std::vector<ScopeTrack>;

// Reads the song's notes; malformed notes make the JSON library throw.
ScopeNotes scopeNotes(const Json& song);

using ScopeVisit = std::function<void(int track, int voice, const ScopeNote& note)>;
std::vector<int> visitScopeNotes(const ScopeNotes& notes, const PitchScope& scope, const ScopeVisit& visit);

// Raises what a note sounds, its harmonic included (tools/note_sound.h), its grace and its trill by `semitones`; a
// fret below the track's capo sounds at the capo, so that is where the move starts.
void transposeNote(Json& note, const Json& track, int semitones);

// Told after each track refingered (tracks done, tracks in all); answering false stops the work.
using RefingerProgress = std::function<bool(std::size_t done, std::size_t total)>;

enum class RefingerOutcome { Placed, Unplayable, Cancelled };

// What a placement lost in one track (from 0), for a question that names it before anything is applied.
struct TrackLosses {
    int track = 0;
    PlacementLosses losses;
};

// The ties that hold nothing of each touched track of the unchanged song, found once for the several placements
// one edit tries.
StruckTiesByTrack struckTiesOfTracks(const Json& song, const std::vector<int>& touched);

// Places the changed notes of each touched track of `changed` on playable strings again, measured against the
// unchanged `song` (strict placement unless a flag is given), the moved notes within the reach. Unplayable when
// some track had a note that fits nowhere (every track is still processed). `losses`, when given, receives the
// tracks that lost notes, in track order. `struck`, when given, is struckTiesOfTracks of the song and touched tracks.
RefingerOutcome refingerTouchedTracks(const Json& song, Json& changed, const std::vector<int>& touched,
                                      bool deleteUnplayable, bool octaveShiftUnplayable,
                                      NeckReach reach = NeckReach::Unlimited, const RefingerProgress& progress = {},
                                      std::vector<TrackLosses>* losses = nullptr,
                                      const StruckTiesByTrack* struck = nullptr);

// Where the changed notes of the touched tracks find no place within the reach: each such track with its bars
// (from 0), in track order. Nothing when the progress answered false.
struct UnplacedBars {
    int track = 0;
    std::set<int> bars;
};
std::optional<std::vector<UnplacedBars>> unplacedBars(const Json& song, const Json& changed,
                                                      const std::vector<int>& touched, NeckReach reach,
                                                      const RefingerProgress& progress = {});

}
