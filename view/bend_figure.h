#pragma once
// Where one bend or tremolo bar stands in the score: its polygon in page units through the turning points of a
// note or a beat, the amounts written at them, and its topmost height. Over the notation a figure rises from the
// played pitch in proportion to its amounts; over the tablature it rises from the fret to heights above the top
// line, where every bend of the beat is read at one level.
#include "model/measure.h"

#include <QPolygonF>
#include <QString>

#include <vector>

namespace tesk::bendNotation {

// Quarter tones are drawn this many units apart: tremolo bars half as steep as bends, and bends over the
// tablature as steep as tremolo bars, above their floor.
inline constexpr double bendUnitsPerQuarterTone = 6.0;
inline constexpr double tremoloUnitsPerQuarterTone = 3.0;
inline constexpr double tabBendUnitsPerQuarterTone = 3.0;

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
// A bend that does not start at the played pitch starts from (x, baseY), so its first rise is drawn; a point
// inside a rise or fall that goes on past it is no turning point and is left out, so one gesture gets one
// curve, one arrow and one amount. No points give an empty figure whose top is baseY.
BendFigure bendFigure(const std::vector<BendPoint>& points, bool tremolo, double baseY, double x, double width);

// The height above the tablature (whose top line is at tabTop) from which the beats' bends rise: 12 over the top
// line, so that a bend leaves its fret and reaches its height under everything stacked over the tablature.
double tabBendFloor(double tabTop);

// What stands for the tablature's top line to the marks stacked over a beat (its vibrato line, then its labels:
// harmonics, trill, wah, pick stroke, fade-in): the top line itself, or over a bend that rises above it, 2 over
// its highest point, so that the marks stand clear of the bend, its arrow and its amount instead of being crossed.
double tabTopOverBends(double tabTop, const Beat& beat);

// The y of a bend point of `value` quarter tones over the tablature: the fret's height (baseY) for the played
// pitch, floorY less three units per quarter tone above it.
double tabBendPointY(double floorY, double baseY, double value);

// A bend over the tablature: as bendFigure, but from the fret's height up to the heights of tabBendPointY.
BendFigure tabBendFigure(const std::vector<BendPoint>& points, double baseY, double floorY, double x, double width);

}
