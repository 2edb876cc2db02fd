#pragma once
// The tuning legend at the start of the first system: the tuning's name, one line per string with the note of
// its open string, and the capo; and the room it takes above the first system.
#include "model/score.h"

#include <QPointF>
#include <QString>

#include <utility>

class QColor;
class QPainter;

namespace tesk::scoreTuning {

inline constexpr double legendLine = 12.925984067916868;   // 3.42 mm between string lines
inline constexpr double legendColumn = 56.0;
inline constexpr double legendMargin = 13.984251976013184;

// The name the legend shows: the stock tuning's label, else the user library's label, else empty.
QString tuningName(const Track& track);

// (reserved room, room if anything is shown); `shown` is whether the tuning is indicated at all.
std::pair<double, double> legendHeight(const Track& track, bool shown);

// The character that numbers a string in the music font: 'n' for string 1 to 't' for string 7; 0 beyond, where
// the legend draws a circle and a digit instead.
char16_t stringNumberCode(int string);

// Draws the legend from the origin; of the two colours only the default one is drawn with.
void draw(QPainter& painter, const Track& track, bool showTuning, const QString& musicFamily, QPointF origin,
          const QColor& paper, const QColor& defaultColour);

}
