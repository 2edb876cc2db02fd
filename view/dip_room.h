#pragma once
// Where a row's tremolo bars dip under the notation alone, the tablature hidden, and where the next row's label band
// holds marks. The marks of a label band come down onto their staff, so the band holds the dips of the row above
// where none of its marks stands under them: the rows after a dip stand where its ink lets them.
#include "model/measure.h"
#include "view/beat_texts.h"
#include "view/measure_box.h"

#include <utility>
#include <vector>

namespace tesk::layout {

// An x span of a row: its left and right.
using Span = std::pair<double, double>;

// The spans the row's dips under the notation take: from a little before each dipping beat to the end of its bar,
// or of the row where a "let ring" or "P.M." stands under the dip.
std::vector<Span> dipSpans(const Track& track, const std::vector<MeasureBox>& boxes, double systemLeft);

// The spans the marks of a row's label band may take: its beat texts and section markers as set (a marker set left to
// end where the staves end), and about a mark to the right of each chord or mix-table change (a tempo mark and its
// name) and each bar's direction.
std::vector<Span> bandSpans(const Track& track, const std::vector<MeasureBox>& boxes, double systemLeft,
                            const std::vector<PlacedText>& texts, bool opensSystem);

// Whether a span of one list meets a span of the other.
bool spansMeet(const std::vector<Span>& some, const std::vector<Span>& others);

}
