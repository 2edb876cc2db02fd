#pragma once
// Where the marks over a row's top staff stand, as the row's painters read them: each set by the row's mark
// placement (row_marks.h) as low as the ink under it lets it.
#include "model/measure.h"

#include <QPointF>

#include <cstddef>
#include <map>
#include <optional>

namespace tesk::painting {

struct RowLabels {
    double chordY = 0;                        // the line of the row's chord names under the staves
    std::map<const Beat*, double> chordYs;    // the line of each chord diagram or name over the staff
    std::map<const Beat*, QPointF> textPlaces; // the beat texts the row shows, each with its top-left
    // By bar index: the top of the bar's section marker, and the tops of the bands its direction sign and jump,
    // its alternate ending and its triplet-feel mark are drawn from.
    std::map<int, double> markerTops;
    std::map<int, double> directionLines;
    std::map<int, double> endingLines;
    std::map<int, double> feelLines;
    // By index into the page's tempo marks and ramp lines: the y each is drawn at.
    std::map<std::size_t, double> tempoYs;
    std::map<std::size_t, double> rampYs;
    std::optional<double> openingTempoY;      // the song's opening tempo mark, over the first row
    // By index into the page's mix-table icons: the top of each that stands over the top staff.
    std::map<std::size_t, double> iconTops;
};

}
