#pragma once
// The General MIDI name of a drum note, shared by the piano roll's keyboard column and the drum pads.
#include <QString>

namespace tesk {

// The General MIDI Level 1 percussion name of notes 35 to 81; "MIDI note %1" for any other note.
QString percussionName(int note);

}
