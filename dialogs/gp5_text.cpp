/*
 * Converts a field's text to Windows-1252 and turns a thrown refusal or an over-long result into a
 * message.
 */
#include "dialogs/gp5_text.h"

#include <exception>

#include "formats/gp/windows1252.h"

namespace tesk::dialogs {

QString gp5TextProblem(const QString& field, const QString& text, bool oneLine)
{
    std::string encoded;
    try {
        encoded = gp::utf8ToWindows1252(text.toStdString());
    } catch (const std::exception& error) {
        return field + QStringLiteral(": ") + QString::fromUtf8(error.what());
    }
    // Measured after encoding: é counts as one byte, not two.
    if (oneLine && encoded.size() > 255)
        return field + QStringLiteral(": a .gp5 file keeps at most 255 characters here.");
    return {};
}

}
