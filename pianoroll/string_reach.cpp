/*
 * Converts between strings, frets and pitches by one shared capo rule: stringCapo feeds both
 * soundingPitch and stringMask, and isPitchPlayable only asks whether that mask is empty. The
 * functions keep no state.
 */
#include "pianoroll/string_reach.h"

#include <algorithm>
#include <cmath>

#include "model/ticks.h"
#include "view/document_lookup.h"

namespace tesk::pianoRoll {

int fretCount(const Score& score, int track)
{
    const Json* frets = lookup::member(lookup::trackJson(score, track), "fretCount");
    if (frets == nullptr || !frets->is_number_integer())
        return 24;
    return static_cast<int>(std::clamp<std::int64_t>(frets->get<std::int64_t>(), 0, 99));
}

int stringCapo(const Track& track, int string)
{
    if (track.isBanjoTrack && track.stringCount == 5 && string == 5 && track.offset < 5)
        return 0;
    return track.offset;
}

int soundingPitch(const Track& track, int string, int fret)
{
    if (track.isPercussionTrack)
        return fret;
    // A string without a tuning entry counts as open pitch 0.
    const int open = string >= 1 && static_cast<std::size_t>(string) <= track.tuning.size()
                         ? track.tuning[static_cast<std::size_t>(string - 1)]
                         : 0;
    return open + std::max(fret, stringCapo(track, string));
}

std::uint64_t stringMask(const Track& track, int fretCount, int pitch, int fixedString)
{
    // The smaller count keeps every tuning index below in bounds.
    const int strings = std::min<int>(track.stringCount, static_cast<int>(track.tuning.size()));
    // A fixed string is returned without testing the pitch. The limit of 64 keeps the shift within
    // the mask's width.
    if (fixedString > 0)
        return fixedString <= strings && fixedString <= 64 ? std::uint64_t{1} << (fixedString - 1) : 0;
    std::uint64_t mask = 0;
    for (int string = 1; string <= std::min(strings, 64); ++string) {
        const int fret = pitch - track.tuning[static_cast<std::size_t>(string - 1)];
        // With open pitch 40 and capo 2, pitch 41 needs fret 1 and is out of reach.
        if (fret >= 0 && fret <= fretCount && fret >= stringCapo(track, string))
            mask |= std::uint64_t{1} << (string - 1);
    }
    return mask;
}

bool isPitchPlayable(const Track& track, int fretCount, int pitch)
{
    if (track.isPercussionTrack)
        return pitch >= 0 && pitch <= 127;
    return stringMask(track, fretCount, pitch, 0) != 0;
}

int soundingLength(double durationPercent, int beatTicks)
{
    // The factor is a fraction: 0.5 of 960 ticks gives 480.
    const double exact = durationPercent * beatTicks;
    // NaN fails the comparison and gives 1.
    if (!std::isfinite(exact))
        return exact > 0 ? static_cast<int>(maxTick) : 1;
    // Limited before the cast, which could otherwise overflow.
    const double rounded = std::round(std::min(exact, static_cast<double>(maxTick)));
    return rounded < 1.0 ? 1 : static_cast<int>(rounded);
}

}
