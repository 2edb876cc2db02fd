/*
 * Chooses the semitones a track is shown transposed by and reads back the value a page keeps for
 * it, with 0 where the page holds none.
 */
#include "view/track_transposition.h"

#include "model/tunings.h"
#include "view/score_page.h"

namespace tesk::engraving {

int scoreTransposition(const Track& track, bool fixed, int semitones)
{
    if (track.isPercussionTrack)
        return 0;
    return fixed ? semitones : tuningTransposition(track);
}

int shownTransposition(const ScorePage& page, int track)
{
    if (track < 0 || static_cast<std::size_t>(track) >= page.trackTranspositions.size())
        return 0;
    return page.trackTranspositions[static_cast<std::size_t>(track)];
}

int shownTransposition(const ScorePage& page, const Track& track)
{
    if (!page.score)
        return 0;
    const auto& tracks = page.score->tracks;
    // Tracks are matched by address, so a copy with equal contents gives 0.
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (&tracks[i] == &track)
            return shownTransposition(page, static_cast<int>(i));
    return 0;
}

}
