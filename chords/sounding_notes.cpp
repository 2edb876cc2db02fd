/*
 * Gives chord recognition its pitches and its measure lookups. Notes pass through soundingPitch,
 * which drops the unusable ones, so beatPitches may return fewer entries than the beat has notes,
 * or none. Both searches need measures in time order.
 */
#include "chords/sounding_notes.h"

#include <algorithm>

namespace tesk::chords {

std::optional<int> soundingPitch(const Track& track, const Note& note)
{
    if (note.type == 0 || note.fret < 0 || note.string < 1 || note.string > track.stringCount
        || note.string > static_cast<int>(track.tuning.size()))
        return std::nullopt;
    int capo = track.offset;
    if (track.isBanjoTrack && track.stringCount == 5 && note.string == 5 && capo < 5)
        capo = 0;
    // Frets count from the nut, so with the string at 40 and a capo at 2, frets 0 and 2 both give
    // 42 and fret 5 gives 45.
    const std::int64_t pitch =
        std::int64_t(track.tuning[static_cast<std::size_t>(note.string - 1)]) + std::max(note.fret, capo);
    if (pitch < 0 || pitch > 127)
        return std::nullopt;
    return int(pitch);
}

std::vector<int> beatPitches(const Track& track, const Beat& beat)
{
    std::vector<int> pitches;
    pitches.reserve(beat.notes.size());
    for (const Note& note : beat.notes) {
        if (const auto pitch = soundingPitch(track, note))
            pitches.push_back(*pitch);
    }
    return pitches;
}

std::size_t firstMeasureEndingAfter(const std::vector<Measure>& measures, std::int64_t tick)
{
    const auto found = std::partition_point(measures.begin(), measures.end(), [tick](const Measure& measure) {
        return std::int64_t(measure.start) + measure.length <= tick;
    });
    return static_cast<std::size_t>(found - measures.begin());
}

std::optional<std::size_t> measureAt(const std::vector<Measure>& measures, std::int64_t tick)
{
    const auto found = std::partition_point(measures.begin(), measures.end(),
                                            [tick](const Measure& measure) { return measure.start <= tick; });
    // Lengths are not checked: a tick beyond the last measure still yields that measure.
    if (found == measures.begin())
        return std::nullopt;
    return static_cast<std::size_t>(found - measures.begin() - 1);
}

unsigned pitchClassSet(const std::vector<int>& pitches)
{
    unsigned set = 0;
    // Needs pitches of 0 or more, as soundingPitch guarantees; a negative remainder would make the
    // shift invalid.
    for (const int pitch : pitches)
        set |= 1u << (pitch % 12);
    return set;
}

}
