/*
 * Spells single notes and puts together the full chord symbol from a definition. Chord tones are
 * spelt by counting letters up from the root, with the plain sharp or flat name as the fallback. A
 * bass note is first looked up among the chord's tones, so the slash name agrees with the chord's
 * own spelling. The type code indexes the suffix list and also picks the branches of the symbol,
 * so the two must change together.
 */
#include "chords/chord_naming.h"

#include "scales/note_spelling.h"

#include <array>

namespace chordUi {

QString noteName(int pitchClass, bool sharp)
{
    static const std::array<const char*, 12> sharps = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    static const std::array<const char*, 12> flats = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};
    // The remainder of a negative number is negative in C++, hence the added 12: -1 becomes 11, a
    // B.
    const std::size_t index = std::size_t((pitchClass % 12 + 12) % 12);
    return QString::fromLatin1(sharp ? sharps[index] : flats[index]);
}

namespace {

// The letters a tone slot lies above the root: a third two, a suspended second one, a fourth three, the sixth a
// chord holds in its seventh slot five.
int slotLetters(int slot, int interval)
{
    switch (slot) {
    case 0: return 0;
    case 1: return interval == 2 ? 1 : interval == 5 ? 3 : 2;
    case 2: return 4;
    // Nine semitones in this slot count as a sixth, so above C the tone is spelt on A and not as a
    // doubly flattened B.
    case 3: return interval == 9 ? 5 : 6;
    case 4: return 1;
    case 5: return 3;
    default: return 5;
    }
}

}

// For C with a diminished fifth, slot 2 has interval 6: pitch class 6 on the letter four above C
// gives Gb, even when the sharp flag is set.
QString toneName(const tesk::chords::Definition& d, int slot)
{
    if (slot < 0 || slot > 6)
        return {};
    const int interval = tesk::chords::toneIntervals(d)[std::size_t(slot)];
    if (interval < 0)
        return {};
    const int pitchClass = ((d.root + interval) % 12 + 12) % 12;
    const QString name = tesk::spelling::onLetter(
        pitchClass, tesk::spelling::letterOf(noteName(d.root, d.sharp)) + slotLetters(slot, interval));
    // A white key keeps its own name (F, not E#), and a tone too far from its letter takes the chord's side.
    constexpr unsigned whiteKeys = 0xab5;
    // C#'s major third is pitch class 5, spelt E# on its letter; bit 5 of the mask is set, so it
    // becomes F. Bit 10 is clear, so a Bb stays.
    if (name.isEmpty() || (name.size() > 1 && ((whiteKeys >> pitchClass) & 1u)))
        return noteName(pitchClass, d.sharp);
    return name;
}

QStringList typeSuffixes()
{
    return {QStringLiteral("maj"),  QStringLiteral("7"),       QStringLiteral("maj7"), QStringLiteral("6"),
            QStringLiteral("min"),  QStringLiteral("min7"),    QStringLiteral("minMaj7"), QStringLiteral("min6"),
            QStringLiteral("sus2"), QStringLiteral("sus4"),    QStringLiteral("7sus2"), QStringLiteral("7sus4"),
            QStringLiteral("dim"),  QStringLiteral("aug"),     QStringLiteral("5")};
}

QString pitchClassName(const tesk::chords::Definition& d, int pitchClass)
{
    const std::array<int, 7> tones = tesk::chords::toneIntervals(d);
    for (int slot = 0; slot < 7; ++slot) {
        const int tone = tones[std::size_t(slot)];
        // Both sides are brought into 0..11 before comparing, and the first matching slot decides
        // the spelling.
        if (tone >= 0 && ((d.root + tone) % 12 + 12) % 12 == ((pitchClass % 12) + 12) % 12)
            return toneName(d, slot);
    }
    return noteName(pitchClass, d.sharp);
}

QString bassName(const tesk::chords::Definition& d)
{
    return pitchClassName(d, d.bass);
}

QString chordName(const tesk::chords::Definition& d)
{
    const QStringList suffixes = typeSuffixes();
    const QString suffix = d.type >= 0 && d.type < suffixes.size() ? suffixes[d.type] : QString();
    QString name = noteName(d.root, d.sharp);
    // Extension 0 also ends up as "13" here, but the branch that handles it below never appends
    // the number.
    const QString number = d.extension == 1 ? QStringLiteral("9") : d.extension == 2 ? QStringLiteral("11")
                                                                                      : QStringLiteral("13");
    // The suffix is written out when no extension replaces it: type 1 on C with extension 1 gives
    // "C9", but "C7add9" when add is set. Type 3 keeps its "6" and gives "C69".
    if (d.extension == 0 || d.add || d.type == 3 || d.type < 0 || d.type > 6) {
        name += suffix;
        if (d.extension != 0)
            name += (d.add ? QStringLiteral("add") : QString()) + number;
    } else if (d.type == 4 || d.type == 5) {
        name += QStringLiteral("min") + number;
    } else if (d.type == 6) {
        name += QStringLiteral("minMaj") + number;
    } else if (d.type == 2) {
        name += QStringLiteral("maj") + number;
    } else {
        name += number;
    }
    if (d.tonality != 0)
        name += d.tonality == 1 ? QStringLiteral("-") : QStringLiteral("+");
    const std::array<std::pair<int, const char*>, 3> alterations = {
        std::pair{d.fifth, "5"}, std::pair{d.ninth, "9"}, std::pair{d.eleventh, "11"}};
    // Alterations follow in the fixed order 5, 9, 11: fifth code 1 with ninth code 2 gives
    // "/5-/9+".
    for (const auto& [code, degree] : alterations) {
        if (code != 0)
            name += QStringLiteral("/") + QLatin1String(degree) + (code == 1 ? QStringLiteral("-") : QStringLiteral("+"));
    }
    if (d.bass != d.root)
        name += QStringLiteral("/") + bassName(d);
    if (d.omissions[2])
        name += QStringLiteral(" (no5)");
    return name;
}

}
