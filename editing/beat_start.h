#pragma once
// A beat of a voice made to start at a given tick, so that something heard at that moment (a tempo change handed
// on from a removed or cleared track) can stand on a beat of its own: the beat sounding then is cut there, as the
// piano roll cuts one, and an empty or short voice is filled with rests.
#include "model/json.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace tesk::editing {

// What it takes for a voice to have a beat starting at a tick, from the least to the most visible change.
enum class BeatStartWay {
    Present,  // a beat already starts there
    RestCut,  // a rest sounding then is cut into rests
    Filled,   // the voice ends before the tick: rests fill it up to the bar's end
    NoteCut,  // a beat of notes sounding then is cut, its notes tied on into the pieces after the tick
};

class TrackSounds;

// A bar as a cut reads it: where it starts, how long it lasts, and its beat, on which rests are written as a
// musician writes them (a dotted quarter in 6/8, 9/8 and 12/8, else a quarter).
struct BarSpan {
    std::int64_t start = 0;
    std::int64_t length = 0;
    std::int64_t beat = 960;
};

// The span of the bar of a MeasureHeader.
BarSpan barSpan(const Json& header);

// The way the voice of the measure gets a beat at the tick, or none when it cannot: the tick lies outside the bar,
// a span the change leaves has no written length (such as a few ticks; every length it writes is one a .gp5 file
// holds), or a beat of notes to cut holds one that the pieces could not all hold on (see holdsEveryNote).
std::optional<BeatStartWay> beatStartWay(const Json& measure, int voice, const BarSpan& bar, std::int64_t tick);

// Makes that beat: the index in the voice's "beats" of the beat starting at the tick, every beat start of the
// measure stamped again; -1, the measure as it was, where beatStartWay gives none. A cut beat keeps on its first
// piece what marks its start (text, chord, mix-table change, stroke, grace notes, bends); the pieces after the
// tick hold its notes as ties, or are rests. Rests run to the bar's beats first, then over whole beats.
int startBeatAt(Json& measure, int voice, const BarSpan& bar, std::int64_t tick);

// A copy of the measure with that beat made as startBeatAt makes it, and the beat's index, where the track then
// sounds as it did: the measure is bar `barIndex` of track `track` of the document `sounds` hears, and a cut that
// would change how a note of it is played (struck, held, ended, its effects or the swing of its pair) or cut off a
// ringing note gives none.
std::optional<std::pair<Json, int>> cutKeepingSound(const Json& measure, int voice, const BarSpan& bar,
                                                    std::int64_t tick, TrackSounds& sounds, int track, int barIndex);

// Makes that beat in the measure where cutKeepingSound gives one, and tells `sounds`: the index, or -1 with the
// measure as it was.
int startBeatKeepingSound(Json& measure, int voice, const BarSpan& bar, std::int64_t tick, TrackSounds& sounds,
                          int track, int barIndex);

}
