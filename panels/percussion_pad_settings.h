#pragma once
// The drum note and preferred string of each of the sixteen drum pads: the built-in assignment, and what the
// settings file keeps, read back within the ranges a pad can hold.
#include <QString>

class QSettings;

namespace tesk::panels {

constexpr int percussionPadCount = 16;

struct PercussionPadAssignment {
    int note = 36;
    int string = 6;

    friend bool operator==(const PercussionPadAssignment&, const PercussionPadAssignment&) = default;
};

// The built-in assignment of pad 0..15: toms and ride in the upper row, kick, snare, hi-hats and crashes below.
PercussionPadAssignment defaultPercussionPad(int index);

// The pad's assignment from "Percussion/Pad<index>/Note" and ".../String", the built-in one for a missing key.
// The note is clamped to 0..127 and the string to 1..16; a value that is not a number reads as 0 first.
PercussionPadAssignment readPercussionPad(const QSettings& settings, int index);
void writePercussionPad(QSettings& settings, int index, const PercussionPadAssignment& pad);

}
