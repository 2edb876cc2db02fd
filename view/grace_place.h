#pragma once
// Where a beat's grace notes stand on the notation staff: a fixed distance before the beat's column, and further
// left by as much as a head of the chord is written left of the column (the lower of a second beside a down stem),
// so that no grace lies on a head of its chord. Pure; shared by the spacing, the bar number's place and painting.
#include "model/measure.h"
#include "model/score.h"

#include <QRectF>

#include <functional>

namespace tesk::engraving {

// From a grace note's head to the beat's column, where no head of the chord stands left of it.
inline constexpr double graceDistance = 12.0;

// Whether a note of the beat carries a grace note.
bool hasGraceNote(const Beat& beat);

// How far the heads of a beat reach left of its column: the width of a head written in the other column of a down
// stem, the widest where several are; 0 when none is (the other column of an up stem lies to the right). Heads are
// measured by headBox (code, diamond, duration value); up is the stem direction the beat is drawn with.
double headsLeftOfColumn(const Track& track, const Measure& bar, const Beat& beat, bool up, double staffSpace,
                         int transposition,
                         const std::function<QRectF(int code, bool diamond, int durationValue)>& headBox);

}
