#pragma once
// The song's lyric lines split into syllables and attached to the played beats of the lyrics track.
#include <QString>
#include <QStringList>

#include <map>

namespace tesk {
class Score;
}

namespace tesk::lyrics {

// Track index -> beat start tick -> one entry per lyric line (empty where that line has no syllable there).
using SyllableMap = std::map<int, std::map<int, QStringList>>;

// Splits one lyric line: white space separates syllables, "-" ends one and stays on it, "+" joins two words on
// one beat, and anything in square brackets is dropped.
QStringList splitSyllables(const QString& text);

// Every line placed from its starting bar onto the beats of voice 1 that strike a new note; syllables left over
// when the track ends are dropped. Never throws for a validated score.
SyllableMap assignSyllables(const Score& score);

}
