#pragma once
// The section markers above the overview's bar numbers, decided without a widget: the markers of a document,
// the heights of the marker strip and of the bar-number row, the flag and title geometry of one marker, and the
// smaller and bolder header fonts.
#include <QColor>
#include <QFont>
#include <QPolygonF>
#include <QRect>
#include <QString>

#include <vector>

#include "model/json.h"

namespace tesk::overview {

struct SectionMarker {
    int bar = 0;
    QString title;
    QColor color;
};

// One marker per bar whose header has a non-null "marker", in bar order, for the first barCount headers: its
// "title" (empty by default) and its "color" ("r", "g", "b", defaults 55, 125, 195; invalid outside 0..255).
std::vector<SectionMarker> sectionMarkers(const Json& document, int barCount);

// The strip is cellSize x 19 / 24 high (rounded) when there are markers, else it takes no room.
int markerStripHeight(int cellSize, bool hasMarkers);

// The bar-number row: cellSize x 16 / 24 (rounded), at least the font's height + 4.
int labelHeight(int cellSize, int fontHeight);

// The flag of a marker whose section starts at x, in a strip of height h.
QPolygonF markerFlag(int x, int stripHeight);

// The title's rectangle, from x + 15 to x + max(next - x, 18) - 4 and from 2 to h - 1, both ends included;
// next is where the following marker (or the viewport) begins.
QRect markerTitleRect(int x, int next, int stripHeight);

// Whether a marker starting at x and ending before next shows in a viewport of the given width.
bool markerVisible(int x, int next, int viewportWidth);

// The font scaled by factor: point size x factor, or pixel size x factor rounded and at least 1.
QFont scaledFont(const QFont& font, double factor);

}
