#pragma once
// The beat texts of a row as a reader meets them: how tall each is, and which of them a multitrack system writes
// only once because a higher staff of the system already carries the same words on the same beat (files often
// put a section name or a credit into every track).
#include "model/score.h"

#include <cstddef>
#include <vector>

namespace tesk::layout {

// The height of a beat's text: its lines times the BeatText line height (0 without a text).
double beatTextHeight(const Beat& beat);

// Whether `beat` of `bar` on row `row` has a text that a row above it in the same system (rows systemFirst to
// row - 1, of the tracks in rowTracks) already shows on a beat of the same start.
bool textShownAbove(const Score& score, const std::vector<int>& rowTracks, std::size_t systemFirst, std::size_t row,
                    int bar, const Beat& beat);

}
