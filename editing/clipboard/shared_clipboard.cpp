// The clipboard packet written through QClipboard's main mode and read back through one cached record.
#include "editing/clipboard/shared_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tesk::sharedClipboard {

namespace {

const QString& packetFormat()
{
    static const QString format = QString::fromLatin1(mimeType);
    return format;
}

}

void setPacket(const char* kind, const Json& payload)
{
    Json envelope = Json::object();
    envelope["schema"] = "tesk.clipboard";
    envelope["version"] = 1;
    envelope["kind"] = kind;
    envelope["payload"] = payload;
    // Dumped before the QMimeData exists, so a throw here leaks nothing.
    const std::string text = envelope.dump();
    auto* data = new QMimeData;
    data->setData(packetFormat(), QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    // The clipboard takes ownership of data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

Packet& packet()
{
    static Packet cache;
    QByteArray candidate;
    // With no data or another format the candidate stays empty, and readPacket then clears the
    // record.
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        data != nullptr && data->hasFormat(packetFormat()))
        candidate = data->data(packetFormat());
    readPacket(cache, candidate);
    return cache;
}

std::string availableKind()
{
    const Packet& current = packet();
    // A null payload marks bytes that gave no packet, so kind is read only past that test.
    return current.payload.is_null() ? std::string() : current.kind;
}

void readPacket(Packet& record, const QByteArray& candidate)
{
    // The same shared buffer needs no byte comparison; equal bytes in another buffer need one.
    if ((candidate.constData() == record.bytes.constData() && candidate.size() == record.bytes.size())
        || candidate == record.bytes)
        return;
    // Cleared before any check, so that each early return below leaves no part of the previous
    // packet.
    record.bytes.clear();
    record.kind.clear();
    record.payload = nullptr;
    if (candidate.isEmpty() || candidate.size() > largestPacket)
        return;
    // Kept before the checks, so that refused or malformed text is remembered too and not parsed
    // again while the clipboard holds it.
    record.bytes = candidate;
    try {
        if (!nestedWithin(candidate, deepestNesting))
            return;
        // Malformed text throws here and ends in the catch below.
        Json parsed = Json::parse(candidate.constData(), candidate.constData() + candidate.size());
        if (!parsed.is_object())
            return;
        const auto text = [&parsed](const char* key) {
            const auto found = parsed.find(key);
            return found != parsed.end() && found->is_string() ? found->get<std::string>() : std::string();
        };
        const auto version = parsed.find("version");
        // Read as an integer, as every writer of the format writes it; a text "1" is not a version.
        const bool versionOne = version != parsed.end() && version->is_number() && version->get<std::int64_t>() == 1;
        const auto payload = parsed.find("payload");
        if (text("schema") != "tesk.clipboard" || !versionOne || payload == parsed.end())
            return;
        record.kind = text("kind");
        record.payload = std::move(*payload);
    } catch (const std::exception&) {
        // The bytes stay, only kind and payload are emptied, which readers take as no packet.
        record.kind.clear();
        record.payload = nullptr;
    }
}

// Counts open brackets in one pass without recursion, so the depth of the text costs no stack.
// With depth 2, "[[1]]" reaches 2 and passes, while the third bracket of "[[[" makes 3 and stops
// the scan.
bool nestedWithin(const QByteArray& text, int depth)
{
    int open = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++open > depth)
                return false;
        } else if (c == ']' || c == '}') {
            // A stray closer can take the count below zero; such text is no JSON, and the parser
            // refuses it.
            --open;
        }
    }
    return true;
}

}
