#pragma once
// The chords the name builder can write, and every reading of a set of sounding pitch classes among them: the
// alternative names the chord diagram dialog lists for what a diagram plays.
#include "instruments/chord_definition.h"

#include <vector>

namespace tesk::chords {

// The definition as the name builder keeps it: no extension on diminished, augmented and power chords, added
// tones on sixths and suspended chords, the alterations an extension allows, a lowered or raised ninth or eleventh
// on a seventh chord without extension ("C7/9-"), and no others.
Definition consistentDefinition(Definition d);
// Whether the name builder lets the ninth, or the eleventh, be lowered or raised: under a ninth, eleventh or
// thirteenth that is not an added tone, and on a seventh chord without extension.
bool ninthAlterable(const Definition& d);
bool eleventhAlterable(const Definition& d);

// One reading per root whose chord spells exactly the pitch classes of the mask over the bass (its fifth may be
// left out, an eleventh or thirteenth its ninth, a thirteenth its eleventh), each the simplest the name builder
// writes for those notes; an altered fifth, ninth or eleventh is tried as well as the plain ones, never one that
// names a note twice or calls a third an altered tone. The chord as named (`plain`) stands for its root when it
// spells the notes. First comes the reading on the root of the chord as named (else the reading on the bass),
// then the one on the bass, then those of two parts at most on the named chord's third, fifth or seventh, then
// the others, each group the simplest first (fewest parts, then root order).
std::vector<Definition> chordReadings(unsigned mask, int bass, bool sharp, const Definition* plain = nullptr);

}
