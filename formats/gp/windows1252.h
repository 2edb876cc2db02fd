#pragma once
// Windows-1252 text of Rivare Pro files to and from the UTF-8 text of the model.
#include <string>
#include <string_view>

namespace tesk::gp {

// Decodes file bytes; the five bytes the code page leaves unassigned fail with
// "Invalid Windows-1252 text in score".
std::string windows1252ToUtf8(std::string_view bytes);

// Decodes the text of a score file. Some programs store UTF-8 where the format keeps Windows-1252, and
// read as the code page such a text turns into mojibake ("Díaz" shows as "DÃ", a soft hyphen and "az").
// Bytes that are valid UTF-8 with at least one multi-byte character, every character of which
// Windows-1252 can hold, are read as UTF-8: a real Windows-1252 text almost never has that shape, and
// the characters it gives can be written back in the format's own encoding. Everything else is read as
// Windows-1252.
std::string decodeScoreText(std::string_view bytes);

// The bytes a score file stores for model text: its Windows-1252 form, unless decodeScoreText would take
// those bytes for UTF-8 (a text that already holds mojibake, such as "DÃ" and a soft hyphen); such a text is
// stored as its UTF-8 bytes, which decodeScoreText reads back unchanged. Fails as utf8ToWindows1252 does.
std::string encodeScoreText(std::string_view text);

// Encodes model text; fails with "Invalid UTF-8 score text" for malformed UTF-8 and with
// "GP5 text cannot represent this character (Windows-1252)" for characters outside the code page.
std::string utf8ToWindows1252(std::string_view text);

}
