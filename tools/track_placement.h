#pragma once
// Places a track's notes on its strings beat by beat, in the order they sound, the beats that sound together as
// one: what the retuning, the pitch tools and the finger positioning share. Each of them reads the notes (what
// they sound and where they may go), and writes back the places they took.
#include "model/json.h"
#include "tools/retune.h"
#include "tools/retune_group.h"
#include "tools/struck_tie_places.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tesk::editing::retuning {

// A member read as a whole number (tools/json_integer.h); a missing one throws, unless a fallback is given.
int intMember(const Json& object, const char* key);
int optionalInt(const Json& object, const char* key, int fallback);

// The track's open strings (string 1 first) and capo.
Fretboard fretboardOf(const Json& track);

// The fret that sounds what `fret` sounded under the old capo, moved by `shift` semitones along the string, on
// the new capo: a fret below a capo sounds at the capo, and keeps its place where it still sounds there. -1 when
// the sound falls below the new capo.
long long movedFret(long long fret, long long oldCapo, long long shift, long long newCapo);

// A slide to the next note (shift or legato) or a hammer-on or pull-off: the note goes on into the next one of its
// voice on its string, which must stay on the same string for it.
bool joinsNextNote(const Json& note);
// The same for a slide alone.
bool slidesToNextNote(const Json& note);

// The notes of a track's beats, a group for each start tick and bar (an overfull bar's last beat starts where the
// next bar starts, without being one chord with it), in the order they sound. Each entry comes with its note, bar,
// voice, string, type and the ticks it sounds; `read` adds what it sounds and where it may go (its place in the
// track: bar, voice, beat, note), or returns false to leave it out. The lanes are assigned as `shareStrings` says.
using NoteReader = std::function<bool(RetuneNote& entry, const NotePlace& place)>;
std::vector<TickGroup> tickGroupsOf(Json& track, bool shareStrings, const NoteReader& read);

// A natural harmonic is placed by what it sounds: the pitch a tool asked of it, else what it sounded where it was.
void readNaturalHarmonic(RetuneNote& entry, const Fretboard& oldBoard);

// The place a note takes: its string and fret, and the grace, trill and tapped frets that follow it.
void writePlace(Json& note, const RetuneCandidate& place, const Fretboard& oldBoard, const Fretboard& newBoard);

// How a track's notes are placed.
struct PlacementRules {
    // Notes of every voice share out the strings, one note a string while it sounds, but where the score had two
    // on one string.
    bool shareStrings = false;
    // Beats that sound together are placed together where placing them one by one loses, shifts, stretches or
    // crosses a note, and a slide or hammer-on keeps its two notes on one string.
    bool together = false;
    bool deleteUnplayable = false;
    bool octaveShift = false;
    NeckReach reach = NeckReach::Unlimited;
    Fretboard oldBoard;
    Fretboard newBoard;
    // Finger positioning: a note not fixed may take any place that sounds it, each beat the hand position that
    // costs least (PositionCost) of the placements with the fewest faults (ShapeCost), and beats that sound
    // together take the cheapest such placement of them all. A beat where some note has no place stays as it was.
    bool positioning = false;
    PlacementLosses* losses = nullptr;
    // Told after each beat placed how many beats of the groups not left as they were are done; false stops.
    std::function<bool(std::size_t done)> progress;
};

// A placed note and the place it took, none where it is removed.
using NotePlacement = std::pair<RetuneNote, std::optional<RetuneCandidate>>;

enum class TrackOutcome { Placed, Unplaceable, Stopped };

// Places the groups in order; `placements` receives every note with its place. Unplaceable where a strict
// placement finds no place for some note.
TrackOutcome placeTrack(std::vector<TickGroup>& groups, const PlacementRules& rules,
                        std::vector<NotePlacement>& placements);

}
