#pragma once
// Mix-table changes between beats (heard some ticks after the start of the beat that holds them, or as further
// tempos inside it), as an imported file places them or an edit keeps them where no beat could start at their time
// without changing how the notes sound, which a .gp5 file can only hold where a beat starts: found, named, and placed
// on beats so that the score saves.
#include "editing/beat_start.h"
#include "model/json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tesk::editing {

// The mix-table change a beat carries, or nullptr where it carries none.
Json* changeOfBeat(Json& beat);
const Json* changeOfBeat(const Json& beat);

// One such change: the beat whose change holds it and where that beat starts, when the change is heard, its tempo
// (0 for a change without one) and what it sets, as named to the user ("tempo 103", "volume 12 for all tracks").
struct OffBeatChange {
    int track = 0;
    int bar = 0;
    int voice = 0;
    int beat = 0;
    std::int64_t beatStart = 0;
    std::int64_t tick = 0;
    int tempo = 0;
    std::string what;
    bool later = false;      // one of the further changes the change keeps after its own
    bool tempoOnly = false;  // it sets a tempo and nothing else
};

// Every one, track by track, bar by bar, each change's own before its later tempos.
std::vector<OffBeatChange> offBeatChanges(const Json& document);

enum class OffBeatPlacement {
    OwnBeats,   // each gets a beat that starts at its time, the beat it falls in cut there
    OntoBeats,  // a change moves to the last beat start before it; the further ones inside a beat still get their own
};

// A listed change's item that a placement leaves out: a later change of its kind came to the beat start it came
// to and took its place there.
struct LeftOutChange {
    int track = 0;
    int bar = 0;
    std::int64_t tick = 0;  // where it was heard
    std::string what;       // "tempo 100", "volume 12 for all tracks"

    bool operator==(const LeftOutChange&) const = default;
};

// What a placement made of one listed change.
enum class OffBeatFate {
    KeepsItsTime,  // all it sets is heard at its time
    Moves,         // what it sets is heard from a beat start before its time, some of it perhaps left out
    LeftOut,       // nothing it sets is heard: later changes of its kinds took its place
};

// One thing a beat start sets: what, as named to the user, and the track whose own level it is (-1 for the whole
// song: a tempo, a level for all tracks).
struct SetItem {
    std::string what;
    int track = -1;

    bool operator==(const SetItem&) const = default;
};

// A beat start that changes moved to, where a placed change took the place of what the beat start set, or where a
// change heard then gives way to what the beat start sets itself: what it sets now of the kinds placed there, in the
// Mix Table's order, what it set of them before, which they replace; what changes heard then set that gives way, and
// the beat start's own settings that stand over it, with how many changes and beats those are of.
struct TakenBeatStart {
    int bar = 0;
    std::int64_t tick = 0;
    std::vector<SetItem> plays;
    std::vector<SetItem> replaces;
    std::vector<SetItem> givesWay{};
    std::vector<SetItem> ownStanding{};
    std::size_t givingChanges = 0;
    std::size_t owningBeats = 0;

    bool operator==(const TakenBeatStart&) const = default;
};

// What a placement made of the changes: the fate of each (in the order offBeatChanges lists them), the items of
// listed changes it left out, as they were heard, and the beat starts whose changes it made, by time.
struct OffBeatOutcome {
    std::vector<OffBeatFate> fates;
    std::vector<bool> hadABeat;  // whether each came to a beat start at its time, though perhaps left out there
    std::vector<LeftOutChange> leftOut;
    std::vector<TakenBeatStart> beatStarts;

    bool operator==(const OffBeatOutcome&) const = default;
};

// Places every one so that the score saves as .gp5: a beat is made at its time only where the track then sounds as
// it did, in its own voice, or for a change of the whole song's alone (a tempo, a level for every track) in any
// track. A change with no beat at its time goes, kind by kind, to the last beat start before it that playback reads
// it from: of any track for a tempo or a level for all tracks, else of its own track; there, where the beats
// starting then already change the same, it replaces that change on the one heard last, so that what sounds after
// its time is as before: a listed change replaced so is left out, and what the beat start set before is told with
// the beat start. What a change sets that a beat starting at its time sets itself after it, as playback hears them
// (settingsGivingWay), gives way: that beat keeps its own, the setting is left out, and the beat start tells so.
OffBeatOutcome placeOffBeatChanges(Json& document, OffBeatPlacement how);

class TrackSounds;

// Gives further changes (each an object with "_gpifOffset" after beatStart and what it changes: a tempo with its
// "tempoName" and "hideTempo", levels) beats of their own at their times in the voice of the measure, bar
// `barIndex` of track `track` of the document that `sounds` hears, where the track then sounds as it did; those
// that cannot have one are returned.
std::vector<Json> placeTemposOnOwnBeats(Json& measure, int voice, const BarSpan& bar, std::int64_t beatStart,
                                        const std::vector<Json>& tempos, TrackSounds& sounds, int track,
                                        int barIndex);

// Puts further changes back inside the beat, each heard at its "_gpifOffset" after the beat's start: the first as
// the beat's change where it has none, the others beside the beat's change, as it keeps further tempos.
void keepInsideBeat(Json& beat, const std::vector<Json>& changes);

}
