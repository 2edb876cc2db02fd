#pragma once
// Where a GP5 save goes: whether the destination is the file the score came from, and the atomic write
// that either replaces the destination whole or leaves it as it was.
#include <QByteArray>
#include <QString>

class QIODevice;

#include <functional>

namespace tesk::gp {

// Whether two paths name the same file. Links (hard and symbolic) and relative parts are resolved; a
// file that does not exist (a new destination, a vanished source) is named by its resolved folder and
// file name.
bool sameFile(const QString& path, const QString& otherPath);

// Writes bytes to a temporary file beside path, calls beforeCommit (which may throw to abandon the
// write) and then renames the temporary file over path. On any failure the file at path is unchanged
// and the temporary file is removed. Fails with "Could not prepare GP5 save: ...", "Could not write
// complete GP5 score: " and the reason, or "Could not commit GP5 save: ...".
void writeAtomically(const QString& path, const QByteArray& bytes, const std::function<void()>& beforeCommit);

// Writes all the bytes. A write cut short by a full disk or a size limit reports no error of its own; writing
// the rest then fails with the reason, which is left in the device's errorString. False when not all was written.
bool writeWhole(QIODevice& device, const QByteArray& bytes);

}
