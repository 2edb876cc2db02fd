#pragma once
// Whether a track shows tablature: the one test the page, the track list and the pitch tools share. A part whose
// file gives it no strings (a voice, a piano, a string section of a version 6-8 score) opens without tablature, on
// strings tuned to 0 with frets equal to its pitches; such a part has no neck to keep its notes on.
#include "model/json.h"

namespace tesk {

// False only where the track's "settings" say "tablature": false; a missing or mistyped flag shows tablature, as
// a new track does.
bool showsTablature(const Json& track);

}
