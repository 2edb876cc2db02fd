#pragma once
// What a version 5.10 file keeps and a version 5.00 file has no place for: a score read from a 5.00 file is
// written as 5.00 again only while it holds none of it, so that its save reads back as the score.
#include "model/json.h"

namespace tesk::gp {

// Whether the song holds one of these at a value other than the one a version 5.00 file reads as: the song's
// hidden starting tempo; its master effect's volume and equalizer; a track's RSE equalizer and effect names;
// a Mix Table change's hidden tempo (where it changes the tempo) and RSE effect names; or an RSE effect number,
// of a track or a change, beyond the two bytes a 5.00 file gives it. Members that are missing count as
// nothing: the writer refuses them as it would anyway.
bool needsVersion510(const Json& song);

}
