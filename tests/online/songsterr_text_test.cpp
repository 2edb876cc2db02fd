/*
 * Checks how latin1Text reduces text to characters a ".gp5" file can store, from a table of
 * inputs, length limits and expected results. Each result is also passed to the Windows-1252
 * converter, which must accept it.
 */
#include <gtest/gtest.h>

#include <string>

#include "formats/gp/windows1252.h"
#include "online/songsterr_text.h"

namespace {

TEST(SongsterrText, ReducesTextToWhatAFileHolds)
{
    struct Case {
        const char* name;
        QString input;
        int maximum;
        std::string expected;
    };
    // Typographic signs get plain forms, and what has no place becomes "?". The units 0x80 and
    // 0x85 are read as their Windows-1252 characters, the euro and the ellipsis. The maximum
    // counts characters, not bytes.
    const Case cases[] = {
        {"plain", QStringLiteral("Back In Black"), 255, "Back In Black"},
        {"dashes", QString::fromUtf8("A\u2013B\u2014C"), 255, "A-B-C"},
        {"single quotes", QString::fromUtf8("\u2018x\u2019"), 255, "'x'"},
        {"double quotes", QString::fromUtf8("\u201Cx\u201D"), 255, "\"x\""},
        {"flat and sharp", QString::fromUtf8("B\u266D F\u266F"), 255, "Bb F#"},
        {"accented Latin-1 letter stays", QString::fromUtf8("Motörhead é"), 255, "Motörhead é"},
        {"tab and line break", QStringLiteral("a\tb\nc"), 255, "a?b?c"},
        {"euro and ellipsis", QString::fromUtf8("5\u20AC\u2026"), 255, "5€…"},
        {"C1 euro and ellipsis positions", QString(QChar(0x80)) + QChar(0x85), 255, "€…"},
        {"other C1 controls", QString(QChar(0x81)) + QChar(0x8D) + QChar(0x9F), 255, "???"},
        {"outside Latin-1", QString::fromUtf8("東京"), 255, "??"},
        {"a pair of surrogates is two units", QString::fromUtf8("\U0001F3B8"), 255, "??"},
        {"cut to the maximum", QStringLiteral("abcdef"), 4, "abcd"},
        {"nothing for a maximum of 0", QStringLiteral("abc"), 0, ""},
    };
    for (const Case& c : cases) {
        // The result is UTF-8 despite the function's name, so "5€…" comes back as seven bytes for
        // three characters.
        const std::string reduced = songsterrNative::latin1Text(c.input, c.maximum);
        EXPECT_EQ(reduced, c.expected) << c.name;
        // Whatever comes out, a ".gp5" file can store it.
        EXPECT_NO_THROW(tesk::gp::utf8ToWindows1252(reduced)) << c.name;
    }
    EXPECT_EQ(QString::fromStdString(songsterrNative::latin1Text(QString(300, QLatin1Char('x')), 255)).size(), 255);
}

}
