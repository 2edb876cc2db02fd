#pragma once
// The one way a score is written to disk: as a ".gp5" file that is never written over a file changed
// by someone else, is replaced atomically, and reads back as the score being saved.
#include "formats/gp/save_destination.h"
#include "formats/gp/save_result.h"
#include "model/json.h"

#include <QString>

namespace tesk::gp {

// Saves document as destination, preferring the unchanged bytes of source (the file the score was
// opened from; empty when none) when they hold the same score. location, when given, is emptied and
// receives the place of a refused track, beat or note or of a verification mismatch. With backUp, the
// file the save replaces is kept as destination + ".bak" (a regular file only, links not followed), copied
// only once the save is verified and about to replace it. Returns the SaveReport, with "notices" (saveNotices) when
// the file cannot keep the score's notation as it is; every refusal throws with the sentence the user reads, and
// leaves the destination and an earlier ".bak" as they were. The last
// check of a destination that is the source, the sync and the rename run under the file's lock, so that of two
// saves of one opened file the later one is refused as changed on disk; hooks let a test act inside that.
// A source file that is gone is no refusal: the score is encoded and written under the destination's name.
// Refusals for the file in the destination's place (write-protected; the source unreadable or changed on disk
// when it is overwritten) are DestinationRefusals, after which saving under another name still works.
SaveReport saveFile(const Json& document, const QString& destination, const QString& source, SaveFailure* location,
                    bool backUp = false, const SaveHooks& hooks = {});

}
