#include "scales/note_spelling.h"

#include <array>
#include <bit>
#include <cstdlib>

namespace tesk::spelling {

namespace {

constexpr std::array<int, 7> naturals = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<char, 7> letters = {'C', 'D', 'E', 'F', 'G', 'A', 'B'};

int pitchClassOf(int value)
{
    return ((value % 12) + 12) % 12;
}

// Semitones from the natural of the letter to the pitch class, in -6..5.
int alterationOn(int pitchClass, int letter)
{
    int alteration = pitchClassOf(pitchClass - naturals[std::size_t(((letter % 7) + 7) % 7)]);
    return alteration > 5 ? alteration - 12 : alteration;
}

// The letter steps of a degree counted from the root when the scale does not have seven notes.
int intervalLetter(int semitones, const std::vector<int>& degrees)
{
    const auto has = [&degrees](int interval) {
        for (const int degree : degrees) {
            if (pitchClassOf(degree) == interval)
                return true;
        }
        return false;
    };
    switch (pitchClassOf(semitones)) {
    case 0: return 0;
    case 1: case 2: return 1;
    case 3: case 4: return 2;
    case 5: return 3;
    case 6: return has(5) ? 4 : 3;
    case 7: return 4;
    case 8: return has(7) ? 5 : 4;
    case 9: return 5;
    default: return 6;
    }
}

// The root's letter choices: its natural letter, or the letters of its sharp and flat names.
std::vector<int> rootLetters(int root)
{
    const int pitchClass = pitchClassOf(root);
    for (int letter = 0; letter < 7; ++letter) {
        if (naturals[std::size_t(letter)] == pitchClass)
            return {letter};
    }
    int below = 0;
    while (naturals[std::size_t(below)] != pitchClass - 1)
        ++below;
    // The usual name first: flats for Eb, Ab and Bb and for Db, a sharp for F#.
    const bool flatFirst = pitchClass != 6;
    return flatFirst ? std::vector<int>{below + 1, below} : std::vector<int>{below, below + 1};
}

}

// Every name a note can take, a letter with at most one sharp or flat, built once and shared.
const QString& nameOn(int letter, int alteration)
{
    static const std::array<QString, 21> names = [] {
        std::array<QString, 21> all;
        for (std::size_t l = 0; l < 7; ++l) {
            const QString plain(QChar::fromLatin1(letters[l]));
            all[l * 3] = plain + u'b';
            all[l * 3 + 1] = plain;
            all[l * 3 + 2] = plain + u'#';
        }
        return all;
    }();
    return names[std::size_t(((letter % 7) + 7) % 7) * 3 + std::size_t(alteration + 1)];
}

QString onLetter(int pitchClass, int letter)
{
    const int alteration = alterationOn(pitchClass, letter);
    if (std::abs(alteration) > 1)
        return {};
    return nameOn(letter, alteration);
}

int letterOf(const QString& name)
{
    if (name.isEmpty())
        return -1;
    for (int letter = 0; letter < 7; ++letter) {
        if (name.front() == QChar::fromLatin1(letters[std::size_t(letter)]))
            return letter;
    }
    return -1;
}

QStringList rootNames()
{
    return {QStringLiteral("C"),  QStringLiteral("C#/Db"), QStringLiteral("D"),  QStringLiteral("Eb"),
            QStringLiteral("E"),  QStringLiteral("F"),     QStringLiteral("F#"), QStringLiteral("G"),
            QStringLiteral("Ab"), QStringLiteral("A"),     QStringLiteral("Bb"), QStringLiteral("B")};
}

QStringList spellScale(int root, const std::vector<int>& degrees)
{
    // Letters and alterations first, names only for the spelling chosen: the detection spells every scale on
    // every root.
    std::vector<std::pair<int, int>> best;
    std::vector<std::pair<int, int>> notes;
    int bestCost = 1 << 30;
    for (const int rootLetter : rootLetters(root)) {
        notes.clear();
        int cost = 0;
        for (std::size_t k = 0; k < degrees.size(); ++k) {
            const int pitchClass = pitchClassOf(root + degrees[k]);
            int letter = rootLetter + (degrees.size() == 7 ? int(k) : intervalLetter(degrees[k], degrees));
            int alteration = alterationOn(pitchClass, letter);
            // Outside the seven-letter rule a white key keeps its own name (E, not Fb, for a flat fifth of Bb; A,
            // not Bbb, for the flat fifth of Eb blues), at no cost: the root's side wins as it does without it.
            if (degrees.size() != 7 && alteration != 0) {
                for (int natural = 0; natural < 7; ++natural) {
                    if (naturals[std::size_t(natural)] == pitchClass) {
                        letter = natural;
                        alteration = 0;
                    }
                }
            }
            if (std::abs(alteration) > 1) {
                // Two accidentals away from its letter: the note keeps the name nearest to the root's side.
                const int step = alteration > 0 ? 1 : -1;
                do {
                    letter += step;
                    alteration = alterationOn(pitchClass, letter);
                } while (std::abs(alteration) > 1);
                cost += 100;
            }
            cost += alteration != 0;
            notes.emplace_back(letter, alteration);
        }
        if (cost < bestCost) {
            bestCost = cost;
            best.swap(notes);
        }
    }
    QStringList names;
    names.reserve(qsizetype(best.size()));
    for (const auto& [letter, alteration] : best)
        names.push_back(nameOn(letter, alteration));
    return names;
}

QStringList tuningNames(const std::vector<int>& pitches)
{
    static const std::array<const char*, 12> sharps = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    static const std::array<const char*, 12> flats = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};
    unsigned tuning = 0;
    for (const int pitch : pitches)
        tuning |= 1u << pitchClassOf(pitch);
    int bestFifths = 0;
    int bestHeld = -1;
    // Keys from six flats to six sharps, each by its count of fifths from C.
    for (int fifths = -6; fifths <= 6; ++fifths) {
        const int tonic = pitchClassOf(7 * fifths);
        unsigned key = 0;
        for (const int degree : naturals)
            key |= 1u << pitchClassOf(tonic + degree);
        const int held = std::popcount(tuning & key);
        const bool better = held > bestHeld || (held == bestHeld && std::abs(fifths) < std::abs(bestFifths))
                            || (held == bestHeld && std::abs(fifths) == std::abs(bestFifths) && fifths < 0);
        if (better) {
            bestHeld = held;
            bestFifths = fifths;
        }
    }
    const auto& names = bestFifths < 0 ? flats : sharps;
    QStringList result;
    for (const int pitch : pitches)
        result << QLatin1String(names[std::size_t(pitchClassOf(pitch))]);
    return result;
}

}
