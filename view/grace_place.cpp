/*
 * Detects grace notes on a beat and measures how far a down-stem chord sticks out to the left of
 * its column. The measuring sorts the written heads by height, repeats the column choice that
 * painting makes for close heads, and keeps the widest head that changes column.
 */
#include "view/grace_place.h"

#include "view/glyph_shapes.h"
#include "view/staff_position.h"
#include "view/stems.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tesk::engraving {

bool hasGraceNote(const Beat& beat)
{
    return std::any_of(beat.notes.begin(), beat.notes.end(), [](const Note& note) { return note.grace.has_value(); });
}

double headsLeftOfColumn(const Track& track, const Measure& bar, const Beat& beat, bool up, double staffSpace,
                         int transposition,
                         const std::function<QRectF(int code, bool diamond, int durationValue)>& headBox)
{
    if (up)
        return 0.0;
    std::vector<std::pair<double, const Note*>> heads;
    for (const Note& note : beat.notes)
        if (!isUnwrittenNote(beat, note))
            heads.emplace_back(noteStaffY(track, note, bar.keyAccidentals, staffSpace, transposition), &note);
    std::stable_sort(heads.begin(), heads.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Top to bottom, a head within 0.6 spaces of the one above goes to the other column, as painting places it.
    double reach = 0.0;
    bool other = false;
    for (std::size_t i = 0; i < heads.size(); ++i) {
        // Each head is compared with its direct neighbour above, and the side flips along a run of
        // close heads. With a staff space of 10 and heads at 0, 5 and 10, only the middle one goes
        // left; the 1e-9 absorbs rounding at the limit.
        other = i > 0 && std::abs(heads[i].first - heads[i - 1].first) <= 0.6 * staffSpace + 1e-9 ? !other : false;
        if (!other)
            continue;
        const Note& note = *heads[i].second;
        const int code = noteheadCode(noteStaffPosition(track, note, bar.keyAccidentals, transposition),
                                      beat.durationValue);
        reach = std::max(reach, headBox(code, note.harmonicType != 0, beat.durationValue).width());
    }
    return reach;
}

}
