#pragma once
// The one way a score is written to disk: as a ".gp5" file that is never written over a file changed
// by someone else, is replaced atomically, and reads back as the score being saved.
#include "formats/gp/save_result.h"
#include "model/json.h"

#include <QString>

namespace tesk::gp {

// Saves document as destination, preferring the unchanged bytes of source (the file the score was
// opened from; empty when none) when they hold the same score. location, when given, is emptied and
// receives the place of a refused note or of a verification mismatch. Returns the SaveReport; every
// refusal throws with the sentence the user reads, and leaves the destination as it was.
SaveReport saveFile(const Json& document, const QString& destination, const QString& source, SaveFailure* location);

}
