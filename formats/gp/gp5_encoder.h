#pragma once
// The bytes of a Rivare Pro 5 file for a score document, after refusing everything the format cannot
// hold or would give back as a different score.
#include "model/json.h"

#include <QByteArray>

namespace tesk::gp {

// Refuses tracks of more than seven strings or sharing a channel with other settings, mix-table changes
// between beats, impossible string assignments, pitches outside 0..127, frets and note effects GP5 cannot
// store and documents of another model, then writes the song with the codec (version 5.00 when its
// "versionTuple" is [5, 0, 0] and it holds nothing that only 5.10 keeps, else 5.10). A track or beat the
// codec cannot write is refused as a LocatedRefusal that names it. Nothing is written to disk.
QByteArray encode(const Json& document);

// encode without its checks (track strings and channels, mix-table placement, string assignment, pitch
// range, note frets and effects), for a caller that has just made them itself with a location object: on
// a large score each is a walk over every beat.
QByteArray encodeChecked(const Json& document);

}
