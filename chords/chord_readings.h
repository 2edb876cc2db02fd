#pragma once
// The chords the name builder can write, and every reading of a set of sounding pitch classes among them: the
// alternative names the chord diagram dialog lists for what a diagram plays.
#include "instruments/chord_definition.h"

#include <vector>

namespace tesk::chords {

// The definition as the name builder keeps it: no extension on diminished, augmented and power chords, added
// tones on sixths and suspended chords, the alterations an extension allows and no others.
Definition consistentDefinition(Definition d);

// One reading per root whose chord spells exactly the pitch classes of the mask over the bass (its fifth may be
// left out), in root order, each the simplest the name builder writes for those notes; an altered fifth, ninth
// or eleventh is tried as well as the plain ones.
std::vector<Definition> chordReadings(unsigned mask, int bass, bool sharp);

}
