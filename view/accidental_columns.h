#pragma once
// Where the accidentals of one chord stand: in columns left of its heads as engravers set them, the highest sign
// nearest the notes, then the lowest, then the next highest and so on, each as near the notes as it can stand
// without touching a sign already placed; every sign stays level with its own note.
#include <QRectF>

#include <vector>

namespace tesk::engraving {

// The room kept between two signs side by side.
inline constexpr double accidentalColumnGap = 1.0;

// One sign of a chord: the height of its note and the box of its outline around an origin on that height.
struct ChordSign {
    double y = 0;
    QRectF box;
};

// The x of each sign's origin, for signs given top to bottom, so that no two boxes meet and none reaches right
// of `right` (the edge the heads and their room leave for the signs).
std::vector<double> stackChordSigns(const std::vector<ChordSign>& signs, double right);

}
