#pragma once
// The user's chord library in the settings file ("Chords/Library"): one JSON array of Chord objects serving
// every instrument; a dialog works on the entries with its own number of strings and stores them back without
// losing the others.
#include "model/json.h"

#include <QString>

namespace tesk::chords {

// Whether an element is an entry for n strings: an object whose "strings" holds exactly n integers -1..99.
bool isLibraryEntry(const Json& element, int strings);

// The entries for n strings of a stored text, in stored order; empty for a text that is no array.
Json libraryEntries(const QString& storedText, int strings);
// The stored array with the working list in place of its entries for n strings: each working entry takes the
// place of the next stored entry, extra ones go after the last of them (at the end when there was none), and
// every other element stays where it stood. A stored text that is no array keeps nothing else.
Json mergedLibrary(const QString& storedText, int strings, const Json& working);

// The settings file's library entries for n strings.
Json loadLibrary(const QString& settingsPath, int strings);
// Writes the working list into the settings file, re-reading the stored value first; false when the file could
// not be written.
bool storeLibrary(const QString& settingsPath, int strings, const Json& working);

}
