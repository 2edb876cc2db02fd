#pragma once
// The page a score is laid out on, from the song's page setup: the score size proportion, the page size and the
// margins in layout units, every value clamped so that no setting can give an empty or inverted page.
#include "model/json.h"

namespace tesk::layout {

inline constexpr double unitsPerMillimetre = 3.7795275590551185;
inline constexpr double a4Width = 793.7007874015749;   // 210 mm
inline constexpr double a4Height = 1122.5196850393702; // 297 mm

struct PageGeometry {
    double pageScale = 1.0;   // "scoreSizeProportion" clamped to 0.5..1.5
    double width = 794.0;     // rounded layout units
    double height = 1123.0;
    double leftMargin = 38.0;
    double rightMargin = 38.0;
    double topMargin = 57.0;
    double bottomMargin = 38.0; // from the setup alone; the footer may ask for more
};

// Reads song "pageSetup"; a missing or mistyped key takes its default (A4, margins 10, 10, 15, 10 mm, proportion 1).
PageGeometry pageGeometry(const Json& song);

}
