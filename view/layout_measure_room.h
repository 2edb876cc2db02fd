#pragma once
// The page's cached per-track decorations (vibrato carried through ties, alternate-ending masks) and per-measure
// room, as the row layout and painting ask for them. The caches live in the ScorePage and are dropped by a
// layout from scratch or, per track and per measure record, by the edit path.
#include "view/score_page.h"

namespace tesk::layout {

// The decorations of a track, built on first use after they were dropped; every build gets a new number.
const ScorePage::TrackDecorations& trackDecorations(ScorePage& page, int track);

// The struck ties of a track of the page's score, by its record: from its decorations, built on first use.
const StruckTies& struckTiesOf(ScorePage& page, const Track& track);

// The room of a measure of a track in its box with the page's current track display, reused while the box's
// columns, its place at the row end and the vibrato of its beats are unchanged.
const MeasureExtents& measureExtents(ScorePage& page, const Track& track, const Measure& bar, const MeasureBox& box,
                                     bool lastInRow, const ScorePage::TrackDecorations& decorations);

}
