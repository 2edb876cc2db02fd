#pragma once
// Reading score files: the size-capped raw loader, format detection by the first bytes, and the
// classic Rivare Pro 3/4/5 reader.
#include "model/json.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace tesk::gp {

// Largest score file accepted, in bytes (128 MiB).
inline constexpr std::int64_t maxScoreBytes = 134217728;

// The whole content of a regular file of at most maxScoreBytes. At most one byte more than the cap
// is ever read, so a pipe, a device or a growing file cannot get past it.
QByteArray readScoreBytes(const QString& path);

// A complete ScoreDocument from a file's bytes: "PK", "BCFS" and "BCFZ" data goes to the version
// 6-8 importer, anything else to the classic codec.
Json decode(const QByteArray& bytes);

Json readFile(const QString& path);

}
