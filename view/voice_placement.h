#pragma once
// Where two voices sounding together stand apart on one staff: the first voice's notes step a head to the right
// where they would otherwise meet or cross the second voice's notes at the same tick, and each voice's rests move
// away from the other voice, clear of its heads. Pure; shared by spacing, the measure room and painting.
#include "model/measure.h"
#include "model/score.h"

#include <QRectF>

#include <functional>

namespace tesk::engraving {

// The room between the second voice's heads and the first voice's heads stepped aside.
inline constexpr double voiceColumnGap = 0.5;

// For a first-voice beat with notes: the second-voice beat with notes that starts at the same tick when the first
// voice's lowest note comes within a second of that beat's highest note or lies below it. The first voice's heads
// and stem then stand to the right of the second voice's heads, so that no stem runs through the heads of the
// other voice. Null for any other beat.
const Beat* secondVoiceBeside(const Track& track, const Measure& bar, const Beat& beat, double staffSpace,
                              int transposition);

// How far the first voice's heads step right when they meet `beside`, the second-voice beat found above: past the
// widest of its heads, as headBox measures a head (code, diamond, duration value), and the gap.
double stepAsideWidth(const Track& track, const Measure& bar, const Beat& beside, int transposition,
                      const std::function<QRectF(int code, bool diamond, int durationValue)>& headBox);

// How far a rest of a bar of two voices moves (positive downwards), given the top and bottom of the rest where it
// would stand alone (relative to the staff top): a second-voice rest two spaces down when the first voice sounds
// in the bar, a first-voice rest two spaces up when the second voice sounds; then a space at a time further away
// until it clears the heads of the other voice that sound with it. 0 for a bar of one voice.
double restShift(const Track& track, const Measure& bar, const Beat& rest, double restTop, double restBottom,
                 double staffSpace, int transposition);

}
