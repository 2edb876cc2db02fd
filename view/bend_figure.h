#pragma once
// Where one bend or tremolo bar stands in the score: its polygon in page units from the points of a note or a
// beat, the amounts written at its turning points, and its topmost height.
#include "model/measure.h"

#include <QPolygonF>
#include <QString>

#include <vector>

namespace tesk::bendNotation {

// Quarter tones are drawn this many units apart: tremolo bars half as steep as bends.
inline constexpr double bendUnitsPerQuarterTone = 6.0;
inline constexpr double tremoloUnitsPerQuarterTone = 3.0;

struct AmountLabel {
    QString text;
    double x = 0;         // the point's x; the text is centred on it
    double baseline = 0;  // 5 above a rising point, 12 below any other
    bool above = false;
};

struct BendFigure {
    QPolygonF polygon;
    std::vector<AmountLabel> labels;
    double top = 0;  // the smallest of the base y and every point's y
};

// The figure of points spread over [x, x + width] (position 0 to 12) rising from baseY by value quarter tones.
// A bend that does not start at the played pitch starts from (x, baseY), so its first rise is drawn; no points
// give an empty figure whose top is baseY.
BendFigure bendFigure(const std::vector<BendPoint>& points, bool tremolo, double baseY, double x, double width);

}
