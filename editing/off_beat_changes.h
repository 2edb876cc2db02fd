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
    bool later = false;   // one of the further changes the change keeps after its own
};

// Every one, track by track, bar by bar, each change's own before its later tempos.
std::vector<OffBeatChange> offBeatChanges(const Json& document);

enum class OffBeatPlacement {
    OwnBeats,   // each gets a beat that starts at its time, the beat it falls in cut there
    OntoBeats,  // a change moves to the last beat start before it; the further ones inside a beat still get their own
};

// A change a placement leaves out: a beat start it or a later change of its kind came to keeps only the later.
struct LeftOutChange {
    int track = 0;
    int bar = 0;
    std::int64_t tick = 0;  // where it was heard
    std::string what;       // "tempo 100", "volume 12 for all tracks"

    bool operator==(const LeftOutChange&) const = default;
};

// What a placement made of the changes: whether each (in the order offBeatChanges lists them) keeps its time, and
// the changes left out, in the order they went.
struct OffBeatOutcome {
    std::vector<bool> keepsItsTime;
    std::vector<LeftOutChange> leftOut;

    bool operator==(const OffBeatOutcome&) const = default;
};

// Places every one so that the score saves as .gp5: a beat is made at its time only where the track then sounds as
// it did, in its own voice, or for a change of the whole song's alone (a tempo, a level for every track) in any
// track. A change with no beat at its time goes, kind by kind, to the last beat start before it that playback reads
// it from: of any track for a tempo or a level for all tracks, else of its own track; there, where the beats
// starting then already change the same, it replaces that change on the one heard last, so that what sounds after
// its time is as before, and the replaced change is left out.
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
