// The clipboard packet: written and read back through the system clipboard of the offscreen platform, its
// envelope checked, oversized and deeply nested entries refused unparsed, each distinct content parsed once.
#include "editing/clipboard/shared_clipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <string>

namespace {

using tesk::Json;
namespace clipboard = tesk::sharedClipboard;

// The clipboard takes ownership of the QMimeData, so it must not be deleted here. Writing the
// bytes directly lets the tests offer entries that setPacket would not produce.
void putOnClipboard(const QByteArray& bytes)
{
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(clipboard::mimeType), bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

QByteArray clipboardBytes()
{
    return QGuiApplication::clipboard()->mimeData()->data(QString::fromLatin1(clipboard::mimeType));
}

// A JSON text of exactly `size` bytes: an envelope whose payload string is padded with spaces.
QByteArray paddedPacket(qsizetype size)
{
    const QByteArray head = R"({"kind":"notes","payload":")";
    const QByteArray tail = R"(","schema":"tesk.clipboard","version":1})";
    // The size must be at least that of head and tail together. The filler needs no escaping in
    // JSON, so each character adds exactly one byte.
    return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
}

// The arrays sit inside the envelope object, so the text is levels + 1 deep.
QByteArray nestedPayload(int levels)
{
    return R"({"kind":"bars","payload":)" + QByteArray(levels, '[') + QByteArray(levels, ']')
         + R"(,"schema":"tesk.clipboard","version":1})";
}

TEST(SharedClipboard, APacketReadsBackAsWrittenInCompactSortedForm)
{
    // The keys are given out of order on purpose of the check below: the written text must list
    // length, name and voices sorted, and keep the non-ASCII letter as plain UTF-8 instead of an
    // escape.
    const Json payload = {{"voices", Json::array({Json::array()})}, {"length", 960}, {"name", "Über"}};
    clipboard::setPacket("notes", payload);
    const clipboard::Packet& read = clipboard::packet();
    EXPECT_EQ(read.kind, "notes");
    EXPECT_EQ(read.payload, payload);
    const std::string text = clipboardBytes().toStdString();
    EXPECT_EQ(text, R"({"kind":"notes","payload":{"length":960,"name":"Über","voices":[[]]},)"
                    R"("schema":"tesk.clipboard","version":1})");
    EXPECT_EQ(clipboard::availableKind(), "notes");
}

TEST(SharedClipboard, TextThatIsNotUtf8IsRefusedAndTheClipboardKept)
{
    clipboard::setPacket("bars", Json{{"allTracks", true}});
    const QByteArray before = clipboardBytes();
    // Turning the payload into text throws on bytes that are not UTF-8. That has to happen before
    // the clipboard is touched, or the earlier packet would be lost.
    EXPECT_THROW(clipboard::setPacket("notes", Json{{"name", std::string("\xff\xfe")}}), Json::exception);
    EXPECT_EQ(clipboardBytes(), before);
}

TEST(SharedClipboard, OnlyAWellFormedEnvelopeGivesAPacket)
{
    // Kind and payload are judged separately once the envelope is accepted: a packet without a
    // kind still gives its payload, and one with a null payload still gives its kind. A wrong
    // schema or version gives neither.
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* kind;
        bool payload;
    } const cases[] = {
        {"a packet", R"({"kind":"bars","payload":{},"schema":"tesk.clipboard","version":1})", "bars", true},
        {"version 2", R"({"kind":"bars","payload":{},"schema":"tesk.clipboard","version":2})", "", false},
        {"version as a text", R"({"kind":"bars","payload":{},"schema":"tesk.clipboard","version":"1"})", "", false},
        {"version as a flag", R"({"kind":"bars","payload":{},"schema":"tesk.clipboard","version":true})", "", false},
        {"no payload", R"({"kind":"bars","schema":"tesk.clipboard","version":1})", "", false},
        {"another schema", R"({"kind":"bars","payload":{},"schema":"tesk.score","version":1})", "", false},
        {"no kind", R"({"payload":[1],"schema":"tesk.clipboard","version":1})", "", true},
        {"a null payload", R"({"kind":"notes","payload":null,"schema":"tesk.clipboard","version":1})", "notes", false},
        {"not JSON", "{\"kind\":", "", false},
        {"an array", "[1,2]", "", false},
        {"comments are not JSON", R"({/*c*/"kind":"bars","payload":{},"schema":"tesk.clipboard","version":1})", "",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putOnClipboard(c.bytes);
        const clipboard::Packet& read = clipboard::packet();
        EXPECT_EQ(read.kind, c.kind);
        EXPECT_EQ(!read.payload.is_null(), c.payload);
        // availableKind names a kind only when there is a payload to go with it, so the null
        // payload reports nothing although packet() still says notes.
        EXPECT_EQ(clipboard::availableKind(), c.payload ? c.kind : "");
    }
}

TEST(SharedClipboard, AnEntryOfSixteenMebibytesIsReadAndOneByteMoreIsNot)
{
    // The limit itself is still accepted; only a larger entry is refused.
    putOnClipboard(paddedPacket(clipboard::largestPacket));
    EXPECT_EQ(clipboard::packet().kind, "notes");
    EXPECT_EQ(clipboard::packet().bytes.size(), clipboard::largestPacket);

    putOnClipboard(paddedPacket(clipboard::largestPacket + 1));
    EXPECT_EQ(clipboardBytes().size(), clipboard::largestPacket + 1) << "the clipboard itself carries the entry";
    // The packet read just before was valid, so empty fields here also show that a refused entry
    // clears the old one. Its bytes are not kept either.
    EXPECT_EQ(clipboard::packet().kind, "");
    EXPECT_TRUE(clipboard::packet().payload.is_null());
    EXPECT_TRUE(clipboard::packet().bytes.isEmpty());
}

TEST(SharedClipboard, PacketsNestedDeeperThanScoreMaterialAreRefusedUnparsed)
{
    // The envelope counts as one level, so 63 arrays reach the limit of 64 and one more passes it.
    // The last row is only about two million bytes, well below the size limit, so the depth alone
    // must refuse it.
    struct Case {
        const char* name;
        int levels;  // inside the envelope's own object
        bool read;
    } const cases[] = {
        {"sixty-four levels in all", 63, true},
        {"sixty-five levels", 64, false},
        {"a million levels in two megabytes", 1000000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putOnClipboard(nestedPayload(c.levels));
        EXPECT_EQ(clipboard::packet().kind, c.read ? "bars" : "");
        EXPECT_EQ(!clipboard::packet().payload.is_null(), c.read);
    }
}

TEST(SharedClipboard, NestingIsCountedOutsideStringsOnly)
{
    // In the third row the two backslashes form one escaped character, the next quote ends the
    // string, and the two brackets after it reach depth 3 against a limit of 2. That text is not
    // valid JSON, so the count works on brackets and quotes alone.
    struct Case {
        const char* name;
        const char* text;
        int depth;
        bool within;
    } const cases[] = {
        {"brackets in a string", R"({"a":"[[[[{{{{"})", 1, true},
        {"an escaped quote keeps the string open", R"({"a":"\"[[["})", 1, true},
        {"an escaped backslash closes it", R"({"a":"\\",[[1]]})", 2, false},
        {"objects and arrays both count", R"([{"a":[{}]}])", 4, true},
        {"one too many", R"([{"a":[{}]}])", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clipboard::nestedWithin(QByteArray(c.text), c.depth), c.within);
    }
}

TEST(SharedClipboard, TheSameContentIsParsedOnceAndOtherTextClearsTheRecord)
{
    // A record of its own keeps this test apart from the system clipboard and from what packet()
    // returned earlier.
    clipboard::Packet record;
    const QByteArray first = R"({"kind":"notes","payload":{"length":1},"schema":"tesk.clipboard","version":1})";
    clipboard::readPacket(record, first);
    ASSERT_EQ(record.payload, Json({{"length", 1}}));
    // A mark that a second parse would overwrite.
    record.payload["seen"] = true;
    // This constructor copies the bytes, so the buffers differ and only a comparison by content
    // can find them equal.
    clipboard::readPacket(record, QByteArray(first.constData(), first.size()));
    EXPECT_TRUE(record.payload.contains("seen")) << "equal bytes in another buffer are not parsed again";

    // Empty bytes are different content: they replace the record, and with it the memory of the
    // first packet. Only the latest content is remembered, so reading the first packet again has
    // to parse it.
    clipboard::readPacket(record, QByteArray());
    EXPECT_TRUE(record.payload.is_null());
    EXPECT_TRUE(record.kind.empty());
    clipboard::readPacket(record, first);
    EXPECT_FALSE(record.payload.contains("seen")) << "the same packet after other content is parsed afresh";

    // Bytes that fail to parse are kept, so they are not parsed again either.
    clipboard::readPacket(record, "not json");
    EXPECT_EQ(record.bytes, QByteArray("not json"));
    EXPECT_TRUE(record.payload.is_null());
}

TEST(SharedClipboard, PlainTextFromAnotherProgramHoldsNoPacket)
{
    // A valid packet is put there first, so the empty result below comes from the text replacing
    // it and not from a clipboard that was empty all along.
    clipboard::setPacket("bars", Json{{"allTracks", false}});
    ASSERT_EQ(clipboard::availableKind(), "bars");
    // Setting text replaces the whole clipboard content, including the entry under the packet's
    // own type.
    QGuiApplication::clipboard()->setText(QStringLiteral("some text"));
    EXPECT_EQ(clipboard::availableKind(), "");
    EXPECT_TRUE(clipboard::packet().bytes.isEmpty());
}

}
