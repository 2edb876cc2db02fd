// Two voices on one staff: head columns side by side where they meet, rests moved clear of the other voice.
#include "view/voice_placement.h"

#include "view/glyph_shapes.h"
#include "view/staff_position.h"
#include "view/stems.h"

#include <algorithm>

namespace tesk::engraving {
namespace {

// Treats beats as half-open spans: one from 0 to 480 does not sound with one starting at 480. A
// length below 1 counts as 1 tick, so such a beat still meets others at its own start, and the
// wide type keeps the sum from overflowing.
bool soundsTogether(const Beat& a, const Beat& b)
{
    const long long aEnd = static_cast<long long>(a.start) + std::max(a.ticks, 1);
    const long long bEnd = static_cast<long long>(b.start) + std::max(b.ticks, 1);
    return a.start < bEnd && b.start < aEnd;
}

}

const Beat* secondVoiceBeside(const Track& track, const Measure& bar, const Beat& beat, double staffSpace,
                              int transposition)
{
    if (beat.voice != 0 || beat.status != 1 || beat.notes.empty())
        return nullptr;
    const Beat* other = nullptr;
    // Should several second-voice beats qualify at this tick, the last one in bar order is used.
    for (const Beat& candidate : bar.beats)
        if (candidate.voice == 1 && candidate.status == 1 && candidate.start == beat.start && !candidate.notes.empty())
            other = &candidate;
    if (other == nullptr)
        return nullptr;
    // y grows downwards, so the lowest note has the largest y. If either beat has no written note,
    // its limit stays at the extreme, the comparison at the end fails and the result is null.
    double lowest = -1e9;
    for (const Note& note : beat.notes)
        if (!isUnwrittenNote(beat, note))
            lowest = std::max(lowest, noteStaffY(track, note, bar.keyAccidentals, staffSpace, transposition));
    double highest = 1e9;
    for (const Note& note : other->notes)
        if (!isUnwrittenNote(*other, note))
            highest = std::min(highest, noteStaffY(track, note, bar.keyAccidentals, staffSpace, transposition));
    // A step is half a space: within a second the heads touch, beyond it the voices have crossed.
    return lowest >= highest - staffSpace / 2 - 1e-9 ? other : nullptr;
}

double stepAsideWidth(const Track& track, const Measure& bar, const Beat& beside, int transposition,
                      const std::function<QRectF(int code, bool diamond, int durationValue)>& headBox)
{
    // Widths of 10 and 12 give a step of 12.5. Without notes only the gap remains.
    double width = 0;
    for (const Note& note : beside.notes) {
        const StaffPosition position = noteStaffPosition(track, note, bar.keyAccidentals, transposition);
        width = std::max(width, headBox(noteheadCode(position, beside.durationValue), note.harmonicType != 0,
                                        beside.durationValue)
                                    .width());
    }
    return width + voiceColumnGap;
}

double restShift(const Track& track, const Measure& bar, const Beat& rest, double restTop, double restBottom,
                 double staffSpace, int transposition)
{
    if (rest.voice != 0 && rest.voice != 1)
        return 0;
    const int otherVoice = rest.voice == 0 ? 1 : 0;
    // The other voice's rests count here as well, so two rests move apart even where no head
    // sounds.
    const bool otherSounds = std::any_of(bar.beats.begin(), bar.beats.end(), [&](const Beat& beat) {
        return beat.voice == otherVoice && beat.status != 0;
    });
    if (!otherSounds)
        return 0;
    const bool down = rest.voice == 1;
    // The other voice's heads that sound while the rest lasts, as the edge the rest must keep clear of.
    double edge = down ? -1e9 : 1e9;
    // Only beats with status 1 push the rest further. If none overlaps, edge keeps its extreme
    // value and the loops below do not run.
    for (const Beat& other : bar.beats) {
        if (other.voice != otherVoice || other.status != 1 || !soundsTogether(rest, other))
            continue;
        for (const Note& note : other.notes) {
            if (isUnwrittenNote(other, note))
                continue;
            const double y = noteStaffY(track, note, bar.keyAccidentals, staffSpace, transposition);
            edge = down ? std::max(edge, y + staffSpace / 2 + 1) : std::min(edge, y - staffSpace / 2 - 1);
        }
    }
    // Moves in whole spaces and stops at 12, so the search ends even if the heads are not cleared.
    // With a staffSpace of 10, a second-voice rest top at 15 and a head at 40, edge is 46; shifts
    // of 20 and 30 fall short and 40 is returned.
    double r = down ? 2 * staffSpace : -2 * staffSpace;
    if (down)
        while (restTop + r < edge && r < 12 * staffSpace)
            r += staffSpace;
    else
        while (restBottom + r > edge && r > -12 * staffSpace)
            r -= staffSpace;
    return r;
}

}
