/*
 * Feeds hand-built markup straight to checkGpifMarkup and compares the text of the error with the
 * expected one, where "no error" means the markup was accepted. One helper builds a single empty
 * element with a chosen number of attributes. The tests repeat, re-encode or cut that element so
 * that it lands on either side of two limits: 64 attributes in one element and 2,000,000 in a
 * document.
 */
#include "formats/gp/gpif_limits.h"
#include "tests/common/error_text.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::gp;

namespace {

constexpr const char* tooManyAttributes = "GPIF XML has an element with more than 64 attributes";

// The names run a0, a1 and so on, so no attribute repeats within an element. The value goes in
// unescaped and must not hold a double quote.
QByteArray elementWithAttributes(int count, const QByteArray& value = {})
{
    QByteArray xml = "<GPIF";
    for (int i = 0; i < count; ++i)
        xml += " a" + QByteArray::number(i) + "=\"" + value + "\"";
    return xml + "/>";
}

std::string markupError(const QByteArray& xml)
{
    return errorOf([&] { checkGpifMarkup(xml); });
}

}

TEST(GpifLimits, AttributesPerElementAreCountedAsTheReaderSeesThem)
{
    // One hundred signs are well over 64, so counting them outside a start tag would refuse the
    // case.
    const QByteArray repeated = QByteArray(100, '=');
    // The last case chops off the closing "/>", so the limit must hold even where the tag never
    // ends.
    struct Case {
        const char* name;
        QByteArray xml;
        const char* error;
    } cases[] = {
        {"64 attributes", elementWithAttributes(64), "no error"},
        {"65 attributes", elementWithAttributes(65), tooManyAttributes},
        {"single quotes", elementWithAttributes(65).replace('"', '\''), tooManyAttributes},
        {"equals signs and tag ends inside values", elementWithAttributes(64, "=>'=>"), "no error"},
        {"equals signs in text, comments, CDATA and instructions",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?><?pi " + repeated + "?><GPIF><!-- " + repeated + " --><![CDATA[" +
             repeated + "]]>" + repeated + "</GPIF>",
         "no error"},
        {"65 attributes after a comment holding a tag end", "<!-- <a> --><GPIF>" + elementWithAttributes(65) + "</GPIF>",
         tooManyAttributes},
        {"spread over many elements", "<GPIF>" + elementWithAttributes(64).repeated(100) + "</GPIF>", "no error"},
        {"unterminated tag", elementWithAttributes(65).chopped(2), tooManyAttributes},
    };
    for (const Case& c : cases)
        EXPECT_EQ(markupError(c.xml), c.error) << c.name;
}

TEST(GpifLimits, UtfSixteenMarkupIsCountedByCharacterNotByByte)
{
    for (const auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        QStringEncoder encode(encoding, QStringConverter::Flag::WriteBom);
        // U+223D is written as the bytes of a double quote and an equals sign in one of the two byte orders.
        const auto utf16 = [&](const QByteArray& xml) -> QByteArray { return encode(QString::fromUtf8(xml)); };
        EXPECT_EQ(markupError(utf16(elementWithAttributes(64, "\u223d\u223d"))), "no error") << int(encoding);
        EXPECT_EQ(markupError(utf16(elementWithAttributes(65, "\u223d"))), tooManyAttributes) << int(encoding);
    }
}

TEST(GpifLimits, AttributesOfTheWholeDocumentAreCapped)
{
    // 40,000 elements of 50 attributes make exactly 2,000,000, which is still accepted; the one
    // attribute on the root in the second check is the one too many.
    const QByteArray element = elementWithAttributes(50).replace("GPIF", "e");
    EXPECT_EQ(markupError("<GPIF>" + element.repeated(40000) + "</GPIF>"), "no error");
    EXPECT_EQ(markupError("<GPIF a=\"\">" + element.repeated(40000) + "</GPIF>"),
              "GPIF XML holds more than 2,000,000 attributes");
}
