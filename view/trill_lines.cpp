// The beats a trill line runs over and what stands under it, walked over the bars of a track.
#include "view/trill_lines.h"

#include "view/effect_runs.h"

#include <algorithm>

namespace tesk::engraving {

namespace {

bool soundsOrRests(const Beat& beat) { return beat.status != 0; }

}

// A beat without notes gives None. The order of the two tests matters: the first settles that some
// note trills or carries a trill, so the second only has to tell a start from a continuation.
TrillMark trillMark(const Beat& beat, const StruckTies* struck, const TieTrills* trills)
{
    const auto trilled = [](const Note& note) { return note.trillFret >= 0; };
    const auto carried = [&](const Note& note) { return trills != nullptr && trills->carried.count(&note) != 0; };
    if (!std::any_of(beat.notes.begin(), beat.notes.end(),
                     [&](const Note& note) { return trilled(note) || carried(note); }))
        return TrillMark::None;
    // Notes without a trill of their own pass, so a beat whose notes merely carry one counts as
    // Continued. A single trilled note that is struck, or a held tie listed in starts, is enough
    // to make the whole beat a Sign.
    const bool continued = std::all_of(beat.notes.begin(), beat.notes.end(), [&](const Note& note) {
        return !trilled(note) || (isHeldTie(note, struck) && (trills == nullptr || trills->starts.count(&note) == 0));
    });
    return continued ? TrillMark::Continued : TrillMark::Sign;
}

// Expects a non-null beat that lies in the very record bars.at returns for its bar. The beat is
// found by address, so a pointer into a measure that has since been replaced finds nothing and
// ends the walk.
BarBeat previousInVoice(const TrackBars& bars, const BarBeat& at)
{
    const int voice = at.beat->voice;
    for (int bar = at.bar; bar >= 0; --bar) {
        const std::vector<Beat>& beats = bars.at(bar).beats;
        auto it = beats.end();
        if (bar == at.bar) {
            const auto self = std::find_if(beats.begin(), beats.end(), [&](const Beat& beat) { return &beat == at.beat; });
            if (self == beats.end())
                return {-1, nullptr};
            // In the starting bar the search runs back from the beat itself; in earlier bars it
            // runs back from the end.
            it = self;
        }
        while (it != beats.begin()) {
            --it;
            if (it->voice == voice && soundsOrRests(*it))
                return {bar, &*it};
        }
    }
    return {-1, nullptr};
}

BarBeat nextInVoice(const TrackBars& bars, const BarBeat& at)
{
    const int voice = at.beat->voice;
    for (int bar = at.bar; bar < bars.count(); ++bar) {
        const std::vector<Beat>& beats = bars.at(bar).beats;
        auto it = beats.begin();
        if (bar == at.bar) {
            it = std::find_if(beats.begin(), beats.end(), [&](const Beat& beat) { return &beat == at.beat; });
            if (it == beats.end())
                return {-1, nullptr};
            // Steps past the starting beat, which would otherwise be returned as its own
            // successor. Later bars are searched from their first beat.
            ++it;
        }
        for (; it != beats.end(); ++it)
            if (it->voice == voice && soundsOrRests(*it))
                return {bar, &*it};
    }
    return {-1, nullptr};
}

std::vector<BarBeat> trillLine(const TrackBars& bars, const BarBeat& at, const StruckTies* struck,
                               const TieTrills* trills)
{
    const TrillMark mark = trillMark(*at.beat, struck, trills);
    if (mark == TrillMark::None)
        return {};
    std::vector<BarBeat> line{at};
    // A beat with its own sign starts the line, so only a continued one looks back. For beats
    // marked Sign, Continued, Continued, Sign and a start at the third, the walk adds the second
    // and then the first, and stops there.
    if (mark == TrillMark::Continued)
        for (BarBeat before = previousInVoice(bars, at); before.beat != nullptr;
             before = previousInVoice(bars, before)) {
            const TrillMark earlier = trillMark(*before.beat, struck, trills);
            if (earlier == TrillMark::None)
                break;
            line.push_back(before);
            if (earlier == TrillMark::Sign)
                break;
        }
    // The earlier beats were gathered backwards, so they are turned round before the later ones
    // are appended in order. In the same example the fourth beat's sign ends the line, as it
    // begins another.
    std::reverse(line.begin(), line.end());
    for (BarBeat after = nextInVoice(bars, at); after.beat != nullptr &&
                                                trillMark(*after.beat, struck, trills) == TrillMark::Continued;
         after = nextInVoice(bars, after))
        line.push_back(after);
    return line;
}

UnderTrill underTrill(const TrackBars& bars, const std::vector<BarBeat>& line, const StruckTies& struck,
                      const std::function<std::uint16_t(const Beat&)>& flagsOf)
{
    UnderTrill under;
    under.own = line;
    if (line.empty())
        return under;
    for (const BarBeat& own : line) {
        const Beat& beat = *own.beat;
        // A length below 1 counts as one tick, so such a beat can still overlap. The sum is made
        // in long long to keep it from overflowing int.
        const long long end = static_cast<long long>(beat.start) + std::max(beat.ticks, 1);
        // Beats that merely touch don't overlap: one running from 480 to 960 isn't under a beat
        // starting at 960. A long beat under two beats of the line is entered once for each.
        for (const Beat& other : bars.at(own.bar).beats)
            if (other.voice != beat.voice && soundsOrRests(other) && other.start < end &&
                static_cast<long long>(other.start) + std::max(other.ticks, 1) > beat.start)
                under.otherVoice.push_back({own.bar, &other});
    }
    // A vibrato line stands over the highest bend of its whole run; where the run goes on past the trill's beats,
    // those bends lift the vibrato line under the trill too.
    const std::uint16_t firstFlags = flagsOf(*line.front().beat);
    // Walks back from the line's first beat while the tie goes on and the earlier beat shares a
    // vibrato flag with that first beat, not with its neighbour. If the first flags are 1, a beat
    // with 3 is taken and one with 2 ends the walk.
    for (BarBeat at = line.front(), before = previousInVoice(bars, at);
         firstFlags != 0 && before.beat != nullptr && (flagsOf(*before.beat) & firstFlags) != 0 &&
         tieGoesOn(*before.beat, *at.beat, struck);
         at = before, before = previousInVoice(bars, at))
        under.vibratoOnly.push_back(before);
    // The forward walk compares with the flags of the line's last beat, which may differ from
    // those of the first.
    const std::uint16_t lastFlags = flagsOf(*line.back().beat);
    for (BarBeat at = line.back(), after = nextInVoice(bars, at);
         lastFlags != 0 && after.beat != nullptr && (flagsOf(*after.beat) & lastFlags) != 0 &&
         tieGoesOn(*at.beat, *after.beat, struck);
         at = after, after = nextInVoice(bars, at))
        under.vibratoOnly.push_back(after);
    return under;
}

namespace {

// Whether a voice's first beat in bar `bar` goes on from the bar before under a trill or a vibrato line.
bool goesOnFromBarBefore(const TrackBars& bars, int bar, const StruckTies& struck, const TieTrills& trills,
                         const std::function<std::uint16_t(const Beat&)>& flagsOf)
{
    // Either voice is enough to link the bars; a voice with nothing but empty beats in this bar is
    // passed over.
    for (int voice = 0; voice < 2; ++voice) {
        const std::vector<Beat>& beats = bars.at(bar).beats;
        const auto first = std::find_if(beats.begin(), beats.end(),
                                        [&](const Beat& beat) { return beat.voice == voice && soundsOrRests(beat); });
        if (first == beats.end())
            continue;
        if (trillMark(*first, &struck, &trills) == TrillMark::Continued)
            return true;
        // The walk back can cross bars where the voice is empty, so the beat found must lie in the
        // bar directly before to count as a link.
        const BarBeat before = previousInVoice(bars, {bar, &*first});
        if (before.beat != nullptr && before.bar == bar - 1 && (flagsOf(*first) & flagsOf(*before.beat)) != 0 &&
            tieGoesOn(*before.beat, *first, struck))
            return true;
    }
    return false;
}

}

std::optional<BarRange> trillReach(const TrackBars& bars, int bar, const StruckTies& struck, const TieTrills& trills,
                                   const std::function<std::uint16_t(const Beat&)>& flagsOf)
{
    if (bar < 0 || bar >= bars.count())
        return std::nullopt;
    BarRange range{bar, bar};
    // The test asks whether a bar goes on from the one before it, so the way back asks about the
    // first bar of the range and the way forward about the bar after its last. Starting at bar 5,
    // with bars 5, 6 and 7 going on but not 4 or 8, the range becomes 4 to 7.
    while (range.first > 0 && goesOnFromBarBefore(bars, range.first, struck, trills, flagsOf))
        --range.first;
    while (range.last + 1 < bars.count() && goesOnFromBarBefore(bars, range.last + 1, struck, trills, flagsOf))
        ++range.last;
    // The bars may be linked by vibrato alone, so a range without any trill is dropped at the end.
    for (int k = range.first; k <= range.last; ++k)
        for (const Beat& beat : bars.at(k).beats)
            if (trillMark(beat, &struck, &trills) != TrillMark::None)
                return range;
    return std::nullopt;
}

}
