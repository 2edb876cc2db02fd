/*
 * Cuts a text to its first maximum UTF-16 units and maps them one by one, so a character outside
 * the basic plane, stored as two surrogates, becomes two question marks.
 */
#include "model/file_text.h"

#include <algorithm>

namespace tesk::fileText {

namespace {

char16_t fileCharacter(char16_t unit)
{
    switch (unit) {
    case u'\u2013':
    case u'\u2014':
        return u'-';
    case u'\u2018':
    case u'\u2019':
        return u'\'';
    case u'\u201C':
    case u'\u201D':
        return u'"';
    case u'\u266D':
        return u'b';
    case u'\u266F':
        return u'#';
    // Windows-1252 keeps the euro at byte 0x80 and the ellipsis at 0x85; bytes read as Latin-1
    // arrive as these control characters.
    case u'\u20AC':
    case u'\u0080':
        return u'\u20AC';
    case u'\u2026':
    case u'\u0085':
        return u'\u2026';
    default:
        break;
    }
    // U+0081..U+009F are control characters that no ".gp5" text may hold.
    if ((unit >= 0x20 && unit < 0x80) || (unit >= 0xA0 && unit <= 0xFF))
        return unit;
    return u'?';
}

}

std::string windows1252Text(const QString& text, int maximum)
{
    QString reduced;
    // A negative maximum counts as zero and gives an empty string.
    const qsizetype count = std::min<qsizetype>(text.size(), std::max(maximum, 0));
    reduced.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t unit = text.at(i).unicode();
        // These six bypass fileCharacter, which would flatten them.
        const bool typographic = unit == u'\u2013' || unit == u'\u2014' || unit == u'\u2018' || unit == u'\u2019'
                                 || unit == u'\u201C' || unit == u'\u201D';
        reduced.append(QChar(typographic ? unit : fileCharacter(unit)));
    }
    return reduced.toStdString();
}

std::string latin1Text(const QString& text, int maximum)
{
    QString reduced;
    const qsizetype count = std::min<qsizetype>(text.size(), std::max(maximum, 0));
    reduced.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        reduced.append(QChar(fileCharacter(text.at(i).unicode())));
    // The limit counts characters, not bytes: one é takes two bytes here.
    return reduced.toStdString();
}

}
