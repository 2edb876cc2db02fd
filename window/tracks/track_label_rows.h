#pragma once
// Where the track label gutter writes each track's name: from the page's laid-out rows and the tracks' display
// settings to label spans, highlight and brace in gutter pixels. Also the gutter's width and label font size.
#include <QColor>
#include <QString>

#include <vector>

#include "model/json.h"

namespace tesk::trackLabels {

// Staff heights in page units: the notation staff, and one gap between tablature lines.
inline constexpr double notationStaffHeight = 23.43307113647461;
inline constexpr double tabLineGap = 9.070866584777832;

// One laid-out row of the page, in page units.
struct RowGeometry {
    int track = 0;
    double top = 0.0;
    double bottom = 0.0;
    double notationTop = 0.0;
    double tabTop = 0.0;
};

// What the gutter knows of a track.
struct TrackFacts {
    QString name;
    int stringCount = 6;
    bool notation = true;   // "settings" -> "notation"
    bool tablature = true;  // "settings" -> "tablature"
    QColor colour;          // from "color", or the track's hue when it has none
};

struct PageFacts {
    double scale = 1.0;          // zoom x page scale
    double offset = 0.0;         // the page widget's y in the scroll area's viewport
    int gutterHeight = 0;
    bool hideNotation = false;   // for the whole page
    bool hideTab = false;
    int currentTrack = 0;
};

// One row the gutter draws, in gutter pixels.
struct Label {
    int track = 0;
    double rowTop = 0.0;
    double rowBottom = 0.0;
    double spanTop = 0.0;      // the staves the name stands beside
    double spanBottom = 0.0;
    bool brace = false;        // notation and tablature both shown
    bool current = false;      // highlighted as the current track
};

// The track facts of a track's JSON and compiled string count; missing or mistyped members take the defaults.
TrackFacts trackFacts(const Json& track, int index, const QString& name, int stringCount);

// The highlight colour: the track's "color" (each part clamped to 0..255, missing parts 80, 130, 190) when it is
// an object, else the hue (index x 67 + 210) mod 360 at saturation 160, value 190.
QColor trackColour(const Json& track, int index);

// The rows worth drawing: those of a known track that reach into the gutter's height.
std::vector<Label> labels(const std::vector<RowGeometry>& rows, const std::vector<TrackFacts>& tracks,
                          const PageFacts& page);

// The label font's pixel size: the role's size x scale, rounded half away from zero; below 9 becomes 8.
int labelPixelSize(int rolePixelSize, double scale);

// The gutter's width for a label font height: 34 below 9, else the height + 26.
int gutterWidth(int fontHeight);

// The track of the first row with top <= y < bottom (gutter pixels), else -1.
int trackAt(const std::vector<Label>& labels, double y);

}
