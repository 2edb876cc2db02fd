#pragma once
// The one list of named scales the program shares (the scales dialog, the keyboard panel, the modal shift and
// the scale detection), read once per run from "Scales.dat" in the assets folder or from the built-in copy of
// the same text. A scale is addressed by its position in the list; an index outside the list is no scale.
#include <QByteArray>
#include <QString>

#include <vector>

namespace tesk::scaleLibrary {

struct ScaleDefinition {
    QString name;
    QString category;          // filing category; empty for an entry read before the first section marker
    std::vector<int> degrees;  // semitones above the root, 0..11, as the text gives them; never empty
};

using Library = std::vector<ScaleDefinition>;

// The filing categories in the order the pickers and the scales dialog list them.
const std::vector<QString>& categoryOrder();

// The text shipped with the program, also copied as "Scales.dat" into the assets folder.
const QByteArray& builtInText();

// Parses the Latin-1 text of a scales file; malformed lines are skipped without a message.
Library parseScalesText(const QByteArray& latin1Text);

// The library the file at path gives: the built-in text when the file is missing, unreadable, empty or larger
// than maxFileBytes (a size from outside is bounded before it is read). A readable file that yields no scales
// gives an empty library.
inline constexpr qint64 maxFileBytes = 1024 * 1024;
Library readLibraryFile(const QString& path);

// The library of this run, built on the first call.
const Library& definitions();

// The entry at index, or null when the index lies outside the library.
const ScaleDefinition* entry(const Library& library, int index);
inline const ScaleDefinition* entry(int index) { return entry(definitions(), index); }

// The index of the first scale named exactly so ("Minor Scale" reads as "Natural Minor"); 0 when none matches or
// the library is empty, so a caller checks the index with entry() before reading it.
int indexOf(const Library& library, QString name);
inline int indexOf(const QString& name) { return indexOf(definitions(), name); }

}

namespace tesk::keyboard {

// The degree lists of the library's entries in library order, for the keyboard panel's highlighting.
const std::vector<std::vector<int>>& scales();

}
