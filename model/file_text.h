#pragma once
// Texts from outside (a tab service, a MIDI file) reduced to what a ".gp5" file can hold: one Windows-1252
// character per UTF-16 unit, typographic punctuation made plain, anything else a question mark. A text a save
// cannot write would make every later save of the score fail.
#include <QString>

#include <string>

namespace tesk::fileText {

// At most maximum characters of the text, as UTF-8.
std::string latin1Text(const QString& text, int maximum);

// The same, but dashes and curly quotes, which Windows-1252 holds as they are, stay: a name such as
// "Piano \u2014 Ch 1" is saved as shown.
std::string windows1252Text(const QString& text, int maximum);

}
