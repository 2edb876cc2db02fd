#pragma once
// The pieces of trill lines a row shows, as its painters read them.
#include "model/measure.h"

#include <QRectF>

#include <map>
#include <vector>

namespace tesk::painting {

// One piece of a trill line on a row: from its start, where the sign stands (or "(tr)" where the row takes the trill
// on from the system before), to its end, with the sign's label height y (its top 9 above).
struct TrillPiece {
    double x0 = 0;
    double x1 = 0;
    double y = 0;
    bool resumed = false;
    bool operator==(const TrillPiece&) const = default;
};

struct RowTrills {
    std::vector<TrillPiece> pieces;
    std::map<const Beat*, double> heights; // every beat a piece runs over, with the height of its trill's label
    std::vector<QRectF> ink; // the box of each piece as drawn, which bar numbers keep clear of
};

}
