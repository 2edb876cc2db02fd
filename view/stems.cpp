// Stem direction and length from note heights, voices and the beats' own beam direction.
#include "view/stems.h"

#include "view/staff_position.h"

#include <algorithm>
#include <cmath>

namespace tesk::engraving {

// A step is half a staff space, and 19 is half of step 38, the top line: step 38 gives 0, and step
// 30 gives 19 - 15 = 4 spaces, the bottom line. The clef's shift is added to the step before
// halving.
double noteStaffY(const Track& track, const Note& note, int key, double staffSpace, int transposition)
{
    const int step = noteStaffPosition(track, note, key, transposition).step;
    return (19.0 - (step + track.clefTranspose) / 2.0) * staffSpace;
}

// A beat whose notes are all of type 0 keeps every one of them, since there is no typed note
// beside them.
bool isUnwrittenNote(const Beat& beat, const Note& note)
{
    return note.type == 0
        && std::any_of(beat.notes.begin(), beat.notes.end(), [](const Note& other) { return other.type != 0; });
}

bool hasSecondVoice(const Measure& bar)
{
    return std::any_of(bar.beats.begin(), bar.beats.end(),
                       [](const Beat& beat) { return beat.voice == 1 && beat.status != 0; });
}

Stem stemGeometry(const Track& track, const Measure& bar, const Beat& beat, int mode, double staffSpace,
                  int transposition)
{
    double top = 0.0;
    double bottom = 4 * staffSpace;
    double sum = 0.0;
    int heads = 0;
    for (const Note& note : beat.notes) {
        if (isUnwrittenNote(beat, note))
            continue;
        // The first written head replaces the starting values, which would otherwise stretch the
        // range to the whole staff; a beat without heads keeps them and gets its stem from the
        // staff's outer lines.
        const double y = noteStaffY(track, note, bar.keyAccidentals, staffSpace, transposition);
        top = heads == 0 ? y : std::min(top, y);
        bottom = heads == 0 ? y : std::max(bottom, y);
        sum += y;
        ++heads;
    }

    // The order of the tests is the order of precedence: the forced mode, the beat's own
    // direction, the voice, then the mean height, where a mean on the middle line or an empty beat
    // points up.
    bool up = true;
    if (mode == 1)
        up = true;
    else if (mode == 2)
        up = false;
    else if (beat.beamDirection != 0)
        up = beat.beamDirection == 1;
    else if (hasSecondVoice(bar))
        up = beat.voice == 0;
    else
        up = heads == 0 || sum / static_cast<double>(heads) >= 2 * staffSpace;

    // One half space longer per flag beyond the second.
    const int flags = static_cast<int>(std::floor(std::log2(std::max(beat.durationValue, 4) / 4)));
    // A thirty-second gives 32 / 4 = 8, three flags and k = 1; the lower limit of 4 keeps the
    // logarithm away from 0.
    const int k = std::max(flags, 2) - 2;
    const double length = baseStemLength + 0.5 * staffSpace * k;

    Stem stem;
    stem.up = up;
    stem.base = up ? bottom : top;
    stem.tip = up ? top - length : bottom + length;
    return stem;
}

bool stemUp(const Track& track, const Measure& bar, const std::vector<const Beat*>& group, double staffSpace,
            int transposition)
{
    // The first beat in the group with a direction of its own decides for all of them.
    for (const Beat* beat : group)
        if (beat->beamDirection != 0)
            return beat->beamDirection == 1;
    if (hasSecondVoice(bar))
        return group.empty() || group.front()->voice == 0;

    double farBelow = 0.0;
    double farAbove = 0.0;
    double weighted = 0.0;
    for (const Beat* beat : group)
        for (const Note& note : beat->notes) {
            if (isUnwrittenNote(*beat, note))
                continue;
            // Distance from the middle line, positive below it.
            const double c = noteStaffY(track, note, bar.keyAccidentals, staffSpace, transposition) - 2 * staffSpace;
            farBelow = std::max(farBelow, c);
            farAbove = std::max(farAbove, -c);
            weighted += c * std::abs(c);
        }
    // The head farthest from the middle line decides; the tolerance lets equal distances count as
    // equal despite rounding.
    if (std::abs(farBelow - farAbove) > 0.001)
        return farBelow > farAbove;
    // Signed squares break the tie: heads at 10, 10 and -10 sum to 100 and point up. A balance of
    // exactly 0 points down.
    return weighted > 0;
}

}
