#pragma once
// The semitones a page shows a track's notation transposed by. The layout keeps them per track in the page
// (trackTranspositions) rather than in the shared score, so every place that spells a note asks the page.
class ScorePage;

namespace tesk {
struct Track;
}

namespace tesk::engraving {

// The semitones a track's pitches are shown transposed by, on the page and in the piano roll: none on a percussion
// track, the chosen number in the fixed mode, else what the track's tuning implies.
int scoreTransposition(const Track& track, bool fixed, int semitones);

// The page's transposition of a track index; 0 for a track the layout has not reached.
int shownTransposition(const ScorePage& page, int track);

// The same for a track record of the page's score, found by its place in the score's tracks; 0 for a record
// that is not one of them.
int shownTransposition(const ScorePage& page, const Track& track);

}
