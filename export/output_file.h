#pragma once
// An export's file put in place whole or not at all: the bytes go to a temporary file beside the target, which
// replaces the target only when every byte is on the disk. A failure leaves the target as it was, removes the
// temporary file and says what could not be written, where, and why (a full disk, a missing folder, no rights).
#include <QByteArray>
#include <QString>

namespace tesk::outputFile {

// The sentence of a failed export: `what` ("Could not write the PDF export") followed by the path and the reason,
// as in: Could not write the PDF export to "/home/me/canon.pdf": No space left on device.
QString failure(const QString& what, const QString& path, const QString& reason);
[[noreturn]] void fail(const QString& what, const QString& path, const QString& reason);

// Replaces the file at path with bytes. Throws failure(what, shownPath, reason) when any step fails; the shown
// path is the written one unless given (a file written in a staging folder is named by where it is going).
void replace(const QString& path, const QByteArray& bytes, const QString& what, const QString& shownPath = {});

}
