#pragma once
// How pitch classes and chords are written for the user: note names with sharps or flats, the quality suffix of
// every chord type, and the whole symbol of a chord definition (extension, alterations, slash bass, "(no5)").
#include "instruments/chord_definition.h"

#include <QString>
#include <QStringList>

namespace chordUi {

// The name of a pitch class taken modulo 12 ("C#" or "Db").
QString noteName(int pitchClass, bool sharp);
// The tone of a slot (root, third, fifth, seventh, ninth, eleventh, thirteenth) on its letter above the root
// (G minor's third is Bb whatever the sharp flag), a white key by its own name; empty when the chord has none.
QString toneName(const tesk::chords::Definition& d, int slot);
// A pitch class heard with the chord: named as the chord tone it is, else by its plain name.
QString pitchClassName(const tesk::chords::Definition& d, int pitchClass);
// The bass after the slash: the chord tone it doubles, named as that tone, else its plain name.
QString bassName(const tesk::chords::Definition& d);
// The fifteen suffixes, index = chord type code.
QStringList typeSuffixes();
QString chordName(const tesk::chords::Definition& d);

}
