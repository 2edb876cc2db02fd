#pragma once
// Note names written as a musician spells them: a pitch class on a given letter, the roots under their usual
// names, and a scale with one letter per degree in the accidentals of its root's key.
#include <QString>
#include <QStringList>

#include <vector>

namespace tesk::spelling {

// The pitch class written on the letter (C = 0 ... B = 6) with at most one sharp or flat ("Bb", "E#"); empty when
// the letter lies further away.
QString onLetter(int pitchClass, int letter);

// The letter (0..6) a note name starts with; -1 for an empty or unknown name.
int letterOf(const QString& name);

// The twelve roots by the names keys usually carry: C, C#/Db, D, Eb, E, F, F#, G, Ab, A, Bb, B.
QStringList rootNames();

// The notes of a scale from its root, one per degree (semitones above the root). A seven-note scale gets each
// letter once; any other scale names each degree as an interval from its root (flat third, flat seventh, the
// sharp fourth or fifth where the perfect one is missing), a white key by its own name. The root is spelled the
// way that needs the fewest accidentals (G# minor, not Ab minor), its usual name on a tie.
QStringList spellScale(int root, const std::vector<int>& degrees);

// The open strings of a tuning (MIDI pitches) named as guitarists name them, all in sharps or all in flats by the
// major key that holds the most of their notes, the one with fewer accidentals on a tie and flats on a full tie:
// E flat tuning reads Eb Bb Gb Db Ab Eb, open D keeps its F# and open E its G#.
QStringList tuningNames(const std::vector<int>& pitches);

}
