#pragma once
// The General MIDI name of a drum note, shared by the piano roll's keyboard column, the drum pads and the legend of
// a drum track's plain-text tablature.
#include <QString>

namespace tesk {

// The General MIDI Level 1 percussion name of notes 35 to 81; "MIDI note %1" for any other note.
QString percussionName(int note);

}
