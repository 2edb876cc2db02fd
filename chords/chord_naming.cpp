#include "chords/chord_naming.h"

#include <array>

namespace chordUi {

QString noteName(int pitchClass, bool sharp)
{
    static const std::array<const char*, 12> sharps = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    static const std::array<const char*, 12> flats = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};
    const std::size_t index = std::size_t((pitchClass % 12 + 12) % 12);
    return QString::fromLatin1(sharp ? sharps[index] : flats[index]);
}

QStringList typeSuffixes()
{
    return {QStringLiteral("maj"),  QStringLiteral("7"),       QStringLiteral("maj7"), QStringLiteral("6"),
            QStringLiteral("min"),  QStringLiteral("min7"),    QStringLiteral("minMaj7"), QStringLiteral("min6"),
            QStringLiteral("sus2"), QStringLiteral("sus4"),    QStringLiteral("7sus2"), QStringLiteral("7sus4"),
            QStringLiteral("dim"),  QStringLiteral("aug"),     QStringLiteral("5")};
}

QString chordName(const tesk::chords::Definition& d)
{
    const QStringList suffixes = typeSuffixes();
    const QString suffix = d.type >= 0 && d.type < suffixes.size() ? suffixes[d.type] : QString();
    QString name = noteName(d.root, d.sharp);
    const QString number = d.extension == 1 ? QStringLiteral("9") : d.extension == 2 ? QStringLiteral("11")
                                                                                      : QStringLiteral("13");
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
    for (const auto& [code, degree] : alterations) {
        if (code != 0)
            name += QStringLiteral("/") + QLatin1String(degree) + (code == 1 ? QStringLiteral("-") : QStringLiteral("+"));
    }
    if (d.bass != d.root)
        name += QStringLiteral("/") + noteName(d.bass, d.sharp);
    if (d.omissions[2])
        name += QStringLiteral(" (no5)");
    return name;
}

}
