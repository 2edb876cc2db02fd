/*
 * Reads note renumbering tables from text files, one "source = target" pair per line. A map starts
 * as the identity and each line overrides one entry, so a note without a line keeps its number.
 * Reading one file is strict and throws at the first bad line, while loading a folder catches that
 * per file, so one bad map does not hide the others.
 */
#include "formats/midi/drum_maps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <numeric>
#include <stdexcept>

namespace tesk::midiExport {

namespace {

// A map file is a handful of lines; anything larger is not one.
constexpr qint64 maxDrumMapBytes = 1 << 20;

// Checking for plain digits first refuses signs such as "+36", which toInt would accept; a number
// too long for int clears ok. The note may have been written even when false is returned, so use
// it only after true.
bool readNote(const QString& text, int& note)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    for (const QChar c : trimmed)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    note = trimmed.toInt(&ok);
    return ok && note >= 0 && note <= 127;
}

}

// The target array has no initializer of its own, so this fill is what gives unmapped notes a
// defined value.
DrumMap::DrumMap()
{
    std::iota(target.begin(), target.end(), 0);
}

DrumMap readDrumMap(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || file.size() > maxDrumMapBytes)
        throw std::runtime_error(("Cannot open drum map: " + path).toStdString());
    DrumMap map;
    map.fileName = QFileInfo(path).fileName();
    QTextStream stream(&file);
    int lineNumber = 0;
    QString line;
    while (stream.readLineInto(&line)) {
        // Blank lines are counted too, so the number in an error matches the line in a text
        // editor.
        ++lineNumber;
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        // Empty parts are kept so that "36=" still gives two parts and fails on the empty second
        // one, while "36=38=40" gives three and fails on the count.
        const QStringList parts = trimmed.split(QLatin1Char('='), Qt::KeepEmptyParts);
        int source = 0;
        int target = 0;
        // A source may appear only once, even with the same target, which keeps mappedCount equal
        // to the number of true entries in mapped.
        if (parts.size() != 2 || !readNote(parts[0], source) || !readNote(parts[1], target) ||
            map.mapped[std::size_t(source)])
            throw std::runtime_error(QStringLiteral("%1:%2: invalid MIDI mapping").arg(path).arg(lineNumber).toStdString());
        map.target[std::size_t(source)] = target;
        map.mapped[std::size_t(source)] = true;
        ++map.mappedCount;
    }
    return map;
}

std::vector<DrumMap> loadDrumMaps(const QString& drumsFolder, QString* errors)
{
    std::vector<DrumMap> maps;
    const QFileInfoList files =
        QDir(drumsFolder).entryInfoList({QStringLiteral("*.txt")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : files) {
        try {
            maps.push_back(readDrumMap(info.absoluteFilePath()));
        } catch (const std::exception& error) {
            if (errors != nullptr) {
                if (!errors->isEmpty())
                    errors->append(QLatin1Char('\n'));
                errors->append(QString::fromUtf8(error.what()));
            }
        }
    }
    return maps;
}

}
