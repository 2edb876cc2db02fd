#pragma once
// The fixed room of a bar, from the bar and its neighbours: what its start needs (clef, time and key signatures,
// the bar-start gap, an opening repeat) and what its end needs (first-bar close, closing repeat, end marks, jump
// text). Beat spacing adds the stretchable content between the two.
#include "model/score.h"

namespace tesk::engraving {

inline constexpr double timeSignatureRoom = 20.78740157480315;
inline constexpr double clefRoom = 21.921259842519685;
inline constexpr double keyAccidentalRoom = 6.614173228346457;
inline constexpr double barStartRoom = 18.897637795275593;
inline constexpr double firstRepeatOpenRoom = 22.67716535433071;
inline constexpr double repeatOpenRoom = 15.118110236220474;
inline constexpr double firstBarEndRoom = 6.614173228346457;
inline constexpr double repeatCloseRoom = 7.559055118110237;
inline constexpr double endMarkRoom = 4.0;

// Where a bar's first beat may start and how much of the bar never stretches (before beat spacing widens it).
struct StartRoom {
    double contentStart = 0.0;
    double fixedWidth = 0.0;
};

// Room of the key signature that changes previousKey into key (fifths, clamped to -7..7): one slot per accidental
// of the new key plus one per cancelling natural.
double keySignatureRoom(int previousKey, int key);

// The start room of bar `bar` of the track; the clef and key signature only count when notation is shown.
StartRoom startRoom(const Track& track, int bar, bool notation);

// The room a bar after the first needs on top of its own when it opens a system: the clef (the tablature's TAB
// clef takes the same room), the key signature in force unless the bar changes key itself (its own room already
// holds the change), and an opening repeat's longer allowance, because the repeat sign then follows the clef, key
// and time signature as on the first bar. 0 for the first bar, which always has them.
double systemStartRoom(const Track& track, int bar, bool notation);

// The room after a system's last bar for the courtesy time signature, when the next bar changes the time.
double courtesyRoom(const Track& track, int bar);

// Whether the bar ends with a mark that needs 4 more units: a double bar, or a next bar that opens with a
// section marker or a key change.
bool needsEndRoom(const Track& track, int bar);

// The fixed width a jump text ("D.C. al Fine", ...) under the bar's end asks for, given the content width; 0
// when the bar has none.
double jumpTextWidth(const Measure& measure, double contentWidth);

}
