#pragma once
// Which way stems point and how long they are: for one beat, and for a beam group as a whole. Pure functions of
// the compiled bar, shared by spacing, measure room, painting and the editing commands.
#include "model/score.h"
#include "view/stem.h"

#include <vector>

namespace tesk::engraving {

inline constexpr double layoutStaffSpace = 5.858267784118652;
// 5.5 mm: the stem of an eighth or a sixteenth.
inline constexpr double baseStemLength = 20.78740119934082;

// The y of a note on the notation staff (0 on the top line, growing downwards) in the bar's key, the track's
// notation shown transposed by `transposition` semitones.
double noteStaffY(const Track& track, const Note& note, int key, double staffSpace, int transposition);

// Whether a note is left off the staves: a note record of an older file that holds neither type nor fret, only an
// effect such as a grace note, beside notes of its beat that have one. Nothing of it sounds, so it gets no head,
// fret or stem of its own; its grace note is still drawn.
bool isUnwrittenNote(const Beat& beat, const Note& note);

// Whether the bar holds a sounding (status not 0) beat in its second voice.
bool hasSecondVoice(const Measure& bar);

// The stem of one beat; mode 0 chooses the direction, 1 forces it up, 2 down.
Stem stemGeometry(const Track& track, const Measure& bar, const Beat& beat, int mode, double staffSpace,
                  int transposition);

// The direction of a beam group's stems (true = up).
bool stemUp(const Track& track, const Measure& bar, const std::vector<const Beat*>& group, double staffSpace,
            int transposition);

}
