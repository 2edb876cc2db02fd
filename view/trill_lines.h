#pragma once
// A trill as the page draws it: one line from the beat that shows its sign over every held tie that carries it on,
// across bar lines and systems, at one height over all of them. The beats it runs over are found from the bars
// alone, so that the room above each bar and the painter find the same ones, whatever row each bar falls in.
#include "model/measure.h"
#include "model/score.h"
#include "model/tie_chain.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tesk::engraving {

// What a beat shows of a trill: its sign where a trill starts (a trilled note struck, or a held tie bringing a trill
// its note does not play yet); the line going on where every trilled note is a held tie that carries on the trill
// its note plays; nothing without a trilled note. `trills`: the track's held ties that start or carry on a trill;
// without it no held tie starts one and none carries one.
enum class TrillMark { None, Sign, Continued };
TrillMark trillMark(const Beat& beat, const StruckTies* struck, const TieTrills* trills);

// A beat of a track and the index of its bar.
struct BarBeat {
    int bar = 0;
    const Beat* beat = nullptr;
    bool operator==(const BarBeat&) const = default;
};

// The bars of a track as a walk reads them: the track's own, or with one of them replaced by the record an edit is
// about to put in its place.
struct TrackBars {
    const Track* track = nullptr;
    int replacedBar = -1;
    const Measure* replacement = nullptr;

    int count() const { return track != nullptr ? static_cast<int>(track->measures.size()) : 0; }
    const Measure& at(int bar) const
    {
        return bar == replacedBar && replacement != nullptr ? *replacement
                                                            : track->measures[static_cast<std::size_t>(bar)];
    }
};

// The beat of the same voice that sounds before or after `at` (rests included, empty beats left out), in its bar or
// the nearest bar that has one; bar -1 when there is none.
BarBeat previousInVoice(const TrackBars& bars, const BarBeat& at);
BarBeat nextInVoice(const TrackBars& bars, const BarBeat& at);

// The beats the trill line through `at` runs over, in order: the beat that shows its sign (or, where nothing before
// it trills, the first that goes on), then every beat that goes on with it. Empty when `at` shows no trill.
std::vector<BarBeat> trillLine(const TrackBars& bars, const BarBeat& at, const StruckTies* struck,
                               const TieTrills* trills);

// What stands under a trill line and must stay below it: the line's own beats; the beats of the other voice sounding
// while they do; and the beats a vibrato line under it runs on over before and after it, whose bends lift that
// vibrato line. `flagsOf`: a beat's vibrato flags (effect_lines.h).
struct UnderTrill {
    std::vector<BarBeat> own;
    std::vector<BarBeat> otherVoice;
    std::vector<BarBeat> vibratoOnly;
};
UnderTrill underTrill(const TrackBars& bars, const std::vector<BarBeat>& line, const StruckTies& struck,
                      const std::function<std::uint16_t(const Beat&)>& flagsOf);

// The bars whose room and trill lines hang on bar `bar` through the trill lines around it: from the bar along the
// held ties that carry a trill or a vibrato on over the bar lines, either way, as far as they go; first and last
// bar. None when no beat of those bars shows a trill.
struct BarRange {
    int first = 0;
    int last = 0;
};
std::optional<BarRange> trillReach(const TrackBars& bars, int bar, const StruckTies& struck, const TieTrills& trills,
                                   const std::function<std::uint16_t(const Beat&)>& flagsOf);

}
