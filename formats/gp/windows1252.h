#pragma once
// Windows-1252 text of Rivare Pro files to and from the UTF-8 text of the model.
#include <string>
#include <string_view>

namespace tesk::gp {

// Decodes file bytes; the five bytes the code page leaves unassigned fail with
// "Invalid Windows-1252 text in score".
std::string windows1252ToUtf8(std::string_view bytes);

// Encodes model text; fails with "Invalid UTF-8 score text" for malformed UTF-8 and with
// "GP5 text cannot represent this character (Windows-1252)" for characters outside the code page.
std::string utf8ToWindows1252(std::string_view text);

}
