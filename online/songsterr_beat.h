#pragma once
// The beats of one voice of a tab-service measure as model beats: rhythm, notes, dynamics, ties, texts, beat
// effects, and the grace notes that precede a beat attached to its notes.
#include <array>

#include "model/json.h"

namespace songsterrNative {

using tesk::Json;

// What a voice carries from beat to beat and bar to bar within one track.
struct VoiceState {
    // The dynamic in force.
    int velocity = 95;
    // The fret last played on strings 1..7 (index 0 unused), for ties.
    std::array<int, 8> lastFret{};
};

// The track a voice belongs to.
struct TrackShape {
    bool percussion = false;
    // 1..7.
    int stringCount = 6;
};

// Appends one model beat per ordinary beat of the array to the model voice. Grace beats wait for the next
// ordinary beat of the voice; those still waiting at the end are dropped.
void convertBeats(const Json& beats, Json& modelVoice, const TrackShape& track, VoiceState& state);

// The beat's mix-table change, made from the templates (with its wah) when the beat has none yet.
Json& mixTableChange(Json& beat);

// Writes a tempo change of bpm (1..999, else nothing) onto the model beat, shown when visible.
void setTempo(Json& beat, int bpm, bool visible);

}
