#pragma once
// Entry to the importer of version 6 (".gpx") and version 7/8 (".gp" zip) scores.
#include "model/json.h"

#include <QByteArray>

namespace tesk::gp {

// Takes the whole content of a file that starts with "PK", "BCFS" or "BCFZ" and returns a ScoreDocument.
// Throws std::runtime_error naming the problem for damaged, unsupported or oversized containers.
Json decodeModern(const QByteArray& bytes);

}
