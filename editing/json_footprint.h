#pragma once
// The undo budget's cost unit: the bytes a json value holds in the document's storage.
#include "model/json.h"

#include <cstdint>
#include <string>

namespace tesk {

// The value's own 16-byte slot and every block it holds: an object's map (16), one 16-byte slot per member (8
// more for the header of an object past 32 members) and its key list; an array's vector (24) and 16 per element
// it has room for; a string's record (40) and, past the short form, its buffer; a byte array's container and
// bytes. Numbers, booleans and null live in their slots. Key lists and strings that other values share (copies
// share them) count for none of their holders.
std::uint64_t jsonFootprint(const Json& value);

// Whether a string is in its short form, its characters inside the string object itself: it holds no buffer.
bool keptInline(const std::string& text);

}
