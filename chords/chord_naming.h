#pragma once
// How pitch classes and chords are written for the user: note names with sharps or flats, the quality suffix of
// every chord type, and the whole symbol of a chord definition (extension, alterations, slash bass, "(no5)").
#include "instruments/chord_definition.h"

#include <QString>
#include <QStringList>

namespace chordUi {

// The name of a pitch class taken modulo 12 ("C#" or "Db").
QString noteName(int pitchClass, bool sharp);
// The fifteen suffixes, index = chord type code.
QStringList typeSuffixes();
QString chordName(const tesk::chords::Definition& d);

}
