#pragma once
// The lines of a drum track's plain-text tablature: a short label per drum, the legend that names it, the mark of
// a hit, and the order of the lines as drummers read them, cymbals at the top and the bass drum at the bottom.
#include <QString>

#include <vector>

namespace tesk::drumLegend {

// The line of a drum track whose notes name no drum at all.
inline constexpr int defaultLine = 38;

// A short label ("HH", "SD", "BD"); a note outside the General MIDI drums keeps its number.
QString abbreviation(int key);

// The drum's General MIDI name, for the legend.
QString name(int key);

// "x" for cymbals and hi-hats, "o" for drums and the rest.
QString hitMark(int key);

// The distinct notes of a track in the order of their lines.
std::vector<int> lines(std::vector<int> keys);

}
