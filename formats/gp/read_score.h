#pragma once
// Reading score files: the size-capped raw loader, format detection by the first bytes, and the
// classic Rivare Pro 3/4/5 reader.
#include "model/json.h"
#include "model/score.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace tesk::gp {

// Largest score file accepted, in bytes (128 MiB).
inline constexpr std::int64_t maxScoreBytes = 134217728;

// The refusal of a file for its size alone, "Score exceeds 128 MB limit": it says nothing of whether the file is
// damaged.
class ScoreTooLarge : public std::runtime_error {
public:
    ScoreTooLarge() : std::runtime_error("Score exceeds 128 MB limit") {}
};

// The refusal of a file that could not be opened ("Could not open score: " and the reason) or read to its end
// ("Could not read complete score"), with the system's reason alone, for callers that say it in their own words.
class ScoreUnreadable : public std::runtime_error {
public:
    ScoreUnreadable(const std::string& message, QString reason) : std::runtime_error(message), reason(std::move(reason)) {}
    QString reason;
};

// The whole content of a regular file of at most maxScoreBytes. At most one byte more than the cap
// is ever read, so a pipe, a device or a growing file cannot get past it.
QByteArray readScoreBytes(const QString& path);

// A complete ScoreDocument from a file's bytes: "PK", "BCFS" and "BCFZ" data goes to the version
// 6-8 importer, anything else to the classic codec.
Json decode(const QByteArray& bytes);

Json readFile(const QString& path);

// Decodes like decode, and fills bars with the bars of a Rivare Pro 3-5 file compiled as each was read: empty
// for other formats, and when a bar was refused (the score then compiles from the document and meets the
// refusal in its own order).
Json decodeCompilingBars(const QByteArray& bytes, CompiledBars& bars);

// The score of a file's bytes, as Score(decode(bytes)) builds it and with the same refusals. The bars of a
// Rivare Pro 3-5 file are compiled as each is read, while its records are still in the cache, instead of in
// a second walk over the whole document.
Score decodeScore(const QByteArray& bytes);

Score readScore(const QString& path);

}
