#pragma once
// A chord diagram drawn into any rectangle: string lines, five fret rows under a nut or a first-fret number,
// dots, barres, open and muted marks, and note names or finger letters under the strings. Every member of the
// Chord object is read checked, so a chord from a file or the library never throws while painting.
#include "model/json.h"

#include <QPalette>
#include <QRectF>

#include <vector>

class QPainter;

namespace chordUi {

// Where the grid of a diagram lies in a rectangle; painting and hit testing share it.
struct DiagramGeometry {
    double cell = 0;
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
    // x of string i (0 = string 1, at the right).
    double stringX(int i) const { return right - i * cell; }
};

// strings: the number of entries of the chord's "strings"; labels: whether letters or names may show under them.
DiagramGeometry diagramGeometry(const QRectF& rect, int strings, bool labels);

void drawDiagram(QPainter& painter, const QRectF& rect, const tesk::Json& chord, const QPalette& palette,
                 bool showFingering, const std::vector<int>& tuning, int capo);

}
