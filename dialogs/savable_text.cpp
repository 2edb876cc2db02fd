/*
 * Trial-encodes a dialog's text as Windows-1252 and turns a failed conversion or excess length
 * into a sentence.
 */
#include "dialogs/savable_text.h"

#include "formats/gp/windows1252.h"

#include <exception>

namespace tesk::dialogs {

QString savableTextProblem(const QString& field, const QString& text, int maxBytes)
{
    std::string encoded;
    try {
        encoded = gp::utf8ToWindows1252(text.toStdString());
    } catch (const std::exception&) {
        return QStringLiteral("%1 holds a character that a .gp5 file cannot store.").arg(field);
    }
    // Counts encoded bytes, not UTF-8 ones: "é" takes one here, two in UTF-8.
    if (encoded.size() > static_cast<std::size_t>(maxBytes))
        return QStringLiteral("%1 is longer than the %2 characters a .gp5 file can store.").arg(field).arg(maxBytes);
    return {};
}

}
