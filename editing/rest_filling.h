#pragma once
// Placing beats at any tick of a voice: the gap before them is filled with the cheapest run of rests the file
// format can hold, short bars are completed with rests, and a note moves from the other voice into the active one.
#include "model/json.h"

#include <cstdint>

namespace tesk::editing {

// The longest bar a score holds (128/1), and with it the longest gap rests ever fill.
inline constexpr std::int64_t longestBarTicks = 491520;

// Appends rests to a voice's "beats" from `end` to `target` and moves `end` there; nothing when target <= end.
// Throws "This voice position cannot be represented by GP5 rests." for a gap no sum of rest lengths covers, or
// one longer than the longest bar, leaving the beats as they were.
void fillRests(Json& beats, std::int64_t& end, std::int64_t target);

// The index of the beat of the voice that covers the tick, after dropping the voice's empty beats; when none
// does, the gap up to the tick is filled with rests and a rest of `duration` is appended there.
int beatAtTick(Json& measure, int voice, std::int64_t barStart, std::int64_t tick, const Json& duration);

// Fills one voice of one bar of the document up to the bar's length with rests, beat by beat when it already
// sounds; an empty second voice stays empty. True when the voice changed.
bool completeBar(Json& document, int track, int bar, int voice);

// What moving the note on the cursor string from the other voice into the active one gives.
struct VoiceNoteMove {
    enum class Outcome { Nothing, Clash, Moved };
    Outcome outcome = Outcome::Nothing;
    int targetBeat = -1;  // the beat of the active voice that holds the note now
};

// Moves the last note on `string` of the other voice's beats starting at `tick` into the beat of `voice` at that
// tick (made with the source beat's duration when there is none). A clash leaves the measure as it was; a source
// beat left without notes becomes a rest.
VoiceNoteMove moveNoteToVoice(Json& measure, int voice, int string, std::int64_t barStart, std::int64_t tick);

}
