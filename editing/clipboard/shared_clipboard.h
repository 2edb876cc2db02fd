#pragma once
// The one format in which score material travels on the system clipboard, between scores and between running
// editors: a JSON envelope {"kind", "payload", "schema": "tesk.clipboard", "version": 1} under the packet's MIME
// type, written whole and read back through a cache that parses each distinct content once.
#include "model/json.h"

#include <QByteArray>

#include <string>

namespace tesk::sharedClipboard {

inline constexpr char mimeType[] = "application/x-tesk-guitar-clipboard+json";
// Larger entries are refused unread.
inline constexpr qsizetype largestPacket = 16 * 1024 * 1024;
// Score material nests about fifteen levels deep; a packet nested deeper is refused before it is parsed, since
// copying or destroying a value nested a million levels deep overflows the stack.
inline constexpr int deepestNesting = 64;

struct Packet {
    // The clipboard bytes last accepted for parsing; empty when the clipboard holds no packet or an entry out of
    // range.
    QByteArray bytes;
    // The envelope's "kind"; empty when the bytes are not a packet.
    std::string kind;
    // The envelope's "payload"; null when the bytes are not a packet.
    Json payload;
};

// Makes a packet of the kind around a copy of the payload the clipboard's whole content. The dump's error for a
// text that is not UTF-8 propagates, the clipboard left as it was.
void setPacket(const char* kind, const Json& payload);

// The packet the clipboard holds now, read afresh only when its bytes changed since the last call. The record
// lives as long as the program; its contents may change at the next call.
Packet& packet();

// The kind of the clipboard's packet when it carries a payload, else empty.
std::string availableKind();

// What packet() does with the bytes it fetched: nothing when they equal the record's, else the record cleared and,
// for bytes within the size limit, filled from them. Never throws.
void readPacket(Packet& record, const QByteArray& candidate);

// Whether the JSON text opens no more than `depth` arrays and objects inside one another, strings skipped.
bool nestedWithin(const QByteArray& text, int depth);

}
