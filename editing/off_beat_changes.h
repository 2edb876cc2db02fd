#pragma once
// Mix-table changes between beats (heard some ticks after the start of the beat that holds them, or as further
// tempos inside it), as an imported file places them or an edit keeps them where no beat could start at their time
// without changing how the notes sound, which a .gp5 file can only hold where a beat starts: found, named, and placed
// on beats so that the score saves.
#include "editing/beat_start.h"
#include "model/json.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace tesk::editing {

// The mix-table change a beat carries, or nullptr where it carries none.
Json* changeOfBeat(Json& beat);
const Json* changeOfBeat(const Json& beat);

// One such change: the beat whose change holds it and where that beat starts, when the change is heard, and its
// tempo (0 for a change without one).
struct OffBeatChange {
    int track = 0;
    int bar = 0;
    int voice = 0;
    int beat = 0;
    std::int64_t beatStart = 0;
    std::int64_t tick = 0;
    int tempo = 0;
    bool later = false;   // one of the further changes the change keeps after its own
    // A beat can be made to start at its time, in lengths a .gp5 file holds and with every note sounding as it did:
    // in its own voice, or for a change of the whole song's alone in any track.
    bool ownBeat = true;
    // Where none can, it moves to the start of its beat: the change of a beat's own always, a further one where that
    // beat's change and the further ones before it hold nothing of its kinds; else it stays for the save to name.
    bool movesToItsBeat = true;
};

// Every one, track by track, bar by bar, each change's own before its later tempos.
std::vector<OffBeatChange> offBeatChanges(const Json& document);

enum class OffBeatPlacement {
    OwnBeats,   // each gets a beat that starts at its time, the beat it falls in cut there
    OntoBeats,  // a change moves to the start of its beat; the further tempos inside a beat still get their own
};

// Places every one: a beat is made at its time only where the track then sounds as it did, in its own voice, or
// for a change of the whole song's alone (a tempo, a level for every track) in any track. A change that no beat can
// start at moves to the start of its beat with either placement, where that beat's change holds nothing of its
// kinds yet (a further tempo beside the beat's own stays inside the beat sounding at its time). How many stay so.
int placeOffBeatChanges(Json& document, OffBeatPlacement how);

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

// What the save asks before it places them: each listed with its place in bars and beats, and the two ways.
QString offBeatChangesQuestion(const Json& document, const std::vector<OffBeatChange>& changes);

}
