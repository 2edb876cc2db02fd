// Grouping of beat columns into the runs that one effect line covers.
#include "view/effect_runs.h"

#include <algorithm>

namespace tesk::engraving {

// Columns are scanned from left to right, and neighbours that one line can cover are joined into
// index ranges with a start and end x. The run builders share one pattern: skip a column without
// the effect, extend the run while the next neighbour qualifies, then resume just after it, so
// runs never overlap. What holds a run together differs: a tie for vibrato, an equal key without a
// time gap for keyedRuns, sounding notes in the same or next bar for let ring.
bool tieGoesOn(const Beat& previous, const Beat& next, const StruckTies& struck)
{
    // The sum is widened to 64 bits so that a late start plus a long duration does not overflow.
    if (static_cast<long long>(previous.start) + previous.ticks != next.start)
        return false;
    return std::any_of(next.notes.begin(), next.notes.end(), [&](const Note& note) {
        return isHeldTie(note, struck) && std::any_of(previous.notes.begin(), previous.notes.end(),
                                             [&](const Note& held) { return held.string == note.string; });
    });
}

std::vector<EffectRun> vibratoRuns(const std::vector<EffectColumn>& columns,
                                   const std::function<std::uint16_t(const Beat&)>& flagsOf, std::uint16_t flag,
                                   const StruckTies& struck)
{
    std::vector<EffectRun> runs;
    std::size_t i = 0;
    while (i < columns.size()) {
        if ((flagsOf(*columns[i].beat) & flag) == 0) {
            ++i;
            continue;
        }
        std::size_t last = i;
        while (last + 1 < columns.size() && (flagsOf(*columns[last + 1].beat) & flag) != 0 &&
               tieGoesOn(*columns[last].beat, *columns[last + 1].beat, struck))
            ++last;
        double end = columns[last].endX;
        if (last + 1 < columns.size())
            end = std::min(end, columns[last + 1].x - 4);
        // Close columns would otherwise give a line of no or negative length: with this column at
        // 100 and the next at 103, the end falls to 99 and is raised to 101.
        end = std::max(end, columns[i].x + 1);
        runs.push_back({i, last, columns[i].x, end});
        i = last + 1;
    }
    return runs;
}

std::vector<EffectRun> keyedRuns(const std::vector<EffectColumn>& columns,
                                 const std::function<int(const Beat&)>& keyOf)
{
    std::vector<EffectRun> runs;
    std::size_t i = 0;
    while (i < columns.size()) {
        const int key = keyOf(*columns[i].beat);
        if (key == 0) {
            ++i;
            continue;
        }
        std::size_t last = i;
        while (last + 1 < columns.size()) {
            const Beat& previous = *columns[last].beat;
            const Beat& next = *columns[last + 1].beat;
            // Overlapping beats stay joined and a gap of one tick splits: after a beat at 960
            // lasting 480, a start of 1440 continues the run and 1441 ends it.
            if (keyOf(next) != key || next.start > static_cast<long long>(previous.start) + previous.ticks)
                break;
            ++last;
        }
        double end = columns[last].endX;
        if (last + 1 < columns.size())
            end = std::min(end, columns[last + 1].x - 4);
        runs.push_back({i, last, columns[i].x, end});
        i = last + 1;
    }
    return runs;
}

std::vector<EffectRun> letRingRuns(const std::vector<EffectColumn>& columns, const std::vector<int>& barOf)
{
    std::vector<EffectRun> runs;
    const auto sounds = [&](std::size_t i) { return columns[i].beat->status == 1 && !columns[i].beat->notes.empty(); };
    std::size_t i = 0;
    while (i < columns.size()) {
        if (letRingKey(*columns[i].beat) == 0) {
            ++i;
            continue;
        }
        std::size_t last = i;
        // barOf is indexed like columns and needs an entry for each. Bars 4 and 5 join, while 4
        // and 6 do not, as when a bar between them has no column.
        while (last + 1 < columns.size() && sounds(last + 1) && letRingKey(*columns[last + 1].beat) != 0 &&
               barOf[last + 1] - barOf[last] <= 1)
            ++last;
        const double end = last + 1 < columns.size() ? columns[last + 1].x - 8 : columns[last].endX;
        runs.push_back({i, last, columns[i].x, end});
        i = last + 1;
    }
    return runs;
}

int octaveKind(const Beat& beat) { return beat.octave >= 1 && beat.octave <= 4 ? beat.octave : 0; }

int palmMuteKey(const Beat& beat)
{
    return std::any_of(beat.notes.begin(), beat.notes.end(), [](const Note& note) { return note.palmMute; }) ? 1 : 0;
}

int letRingKey(const Beat& beat)
{
    return std::any_of(beat.notes.begin(), beat.notes.end(), [](const Note& note) { return note.letRing; }) ? 1 : 0;
}

}
