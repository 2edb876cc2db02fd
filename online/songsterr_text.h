#pragma once
// Texts from the tab service reduced to what a ".gp5" file can hold: one Windows-1252 character per UTF-16
// unit, typographic punctuation made plain, anything else a question mark.
#include <QString>

#include <string>

namespace songsterrNative {

// At most maximum characters of the text, as UTF-8.
std::string latin1Text(const QString& text, int maximum);

}
