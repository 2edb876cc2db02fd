// Cursor rules of the availability table that read the compiled score.
#include "window/navigation/cursor_rules.h"

#include "model/score.h"
#include "view/hit_test.h"
#include "view/tuplet_groups.h"

#include <algorithm>

namespace tesk::availability {

namespace {

// Returns nullptr for a track or bar out of range, which both rules answer with false. The pointer
// leads into the score and lasts only as long as its tracks and measures stay unchanged.
const Measure* measureAt(const Score& score, int track, int bar)
{
    if (track < 0 || static_cast<std::size_t>(track) >= score.tracks.size())
        return nullptr;
    const auto& measures = score.tracks[static_cast<std::size_t>(track)].measures;
    if (bar < 0 || static_cast<std::size_t>(bar) >= measures.size())
        return nullptr;
    return &measures[static_cast<std::size_t>(bar)];
}

}

bool otherVoiceHasNote(const Score& score, const RuleCursor& cursor)
{
    const Measure* bar = measureAt(score, cursor.track, cursor.bar);
    if (bar == nullptr)
        return false;
    // Voice 0 looks into voice 1, and any other voice looks into voice 0.
    const int other = cursor.voice == 0 ? 1 : 0;
    // Only a beat that starts exactly at the tick counts, not an earlier one that is still
    // sounding.
    for (const Beat& beat : bar->beats)
        if (beat.voice == other && beat.start == cursor.tick)
            for (const Note& note : beat.notes)
                if (note.string == cursor.string)
                    return true;
    return false;
}

bool tupletBracketAtCursor(const Score& score, const RuleCursor& cursor,
                           const std::function<bool(int bar, std::int64_t tick)>& selectionContains)
{
    const Measure* bar = measureAt(score, cursor.track, cursor.bar);
    if (bar == nullptr)
        return false;
    for (const auto& group : engraving::tupletGroups(*bar))
        for (const Beat* beat : group) {
            // With a range, the cursor's own position no longer decides. Beats of the cursor's
            // voice are tested, or of every voice for whole bars, and an empty selectionContains
            // counts as nothing selected.
            if (!cursor.rangeSelection) {
                if (beat->voice == cursor.voice && beat->start == cursor.tick)
                    return true;
            } else if ((cursor.wholeBarSelection || beat->voice == cursor.voice) && selectionContains
                       && selectionContains(cursor.bar, beat->start)) {
                return true;
            }
        }
    return false;
}

}
