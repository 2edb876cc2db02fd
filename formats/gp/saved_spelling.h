#pragma once
// The swapped-accidentals flag a GP5 file stores for a note: a GP5 file keeps no written letter, so a note that
// a version 6-8 file wrote on another letter than the key would choose is saved with the flag turned round.
#include "model/json.h"

namespace tesk::gp {

// The flag for a note record of the track record `track`: heldSwapAccidentals of the note as the score compiles
// it, in the key of the bar's measure header, which is read only for a note that carries a written letter (a
// null header then fails as a missing member does). A note without a written letter, or of a drum track, keeps
// its own flag.
bool savedSwapAccidentals(const Json& note, const Json& track, const Json* header);

}
