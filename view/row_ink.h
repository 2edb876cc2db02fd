#pragma once
// Where the marks of one laid-out row really begin and end, found by painting the row. The room a row keeps
// above and below its staves is worked out before anything is drawn and errs on the generous side; a multitrack
// system that is too tall for a page by that estimate is measured this way before it is split, the marks over its
// staves standing where they are drawn.
#include <QRectF>

#include <cstddef>
#include <optional>

class QPainter;
class ScorePage;

namespace tesk::painting {

// Whether a row draws the marks of the band over its top staff (where its mark placement sets them), or not (to
// find the ink they stand on).
enum class BandMarks { Placed, None };

// Paints row `index` as the page painter does, its track's name left of the staves only when asked; no clipping.
void paintRow(ScorePage& page, QPainter& painter, std::size_t index, const QRectF& exposed, bool withTrackName,
              BandMarks marks = BandMarks::Placed);

}

namespace tesk::layout {

struct RowInk {
    double top = 0.0;    // the highest mark
    double bottom = 0.0; // the lowest mark
};

// The marks of row `index` as painted at its present place, the track's name aside; nothing when it paints none.
// The page's track display is left at the row's track.
std::optional<RowInk> paintedRowInk(ScorePage& page, std::size_t index);

}
