#pragma once
// The tempo marks over the rows as they are drawn: the song's opening mark over the first line, the marks of
// tempo changes and the accel. and rall. lines of gradual ones, each from the y it is given.
#include "view/tempo_mark.h"
#include "view/tempo_marks.h"

#include <QPointF>

#include <optional>
#include <vector>

class QPainter;
class ScorePage;

namespace tesk::painting {

// Where the song's opening tempo mark stands over the first line of music (its top-left), unless the first beat
// shows the tempo it plays instead: over its first beat, or further left where it would run past the line's end.
std::optional<QPointF> openingTempoMarkOrigin(const ScorePage& page);
// How wide the song's opening tempo mark is written, measured by the metrics its layout uses.
double openingTempoMarkWidth(const ScorePage& page, const mixing::TempoTextMetrics& metrics);
void drawOpeningTempoMark(const ScorePage& page, QPainter& painter, QPointF origin);

// A tempo change's mark with its top at y, and a gradual change's line at y.
void drawTempoMarkAt(const ScorePage& page, QPainter& painter, const mixing::TempoMark& mark, double y);
void drawTempoRampAt(const ScorePage& page, QPainter& painter, const mixing::TempoRampLine& line, double y);

// How far each line of a row's tempo marks set on more lines (`marks`, too many for the row side by side) stands over
// the lowest, from the lowest up: each line as close over the lines under it as the ink of its marks lets it, the gap
// clear.
std::vector<double> raisedTempoLifts(const ScorePage& page, const std::vector<mixing::TempoMark>& marks);

}
