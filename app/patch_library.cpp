// Loads the patch sets that name MIDI programs, checking each ".gpp" file's size, encoding and line count.
#include "app/patch_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <stdexcept>

namespace tesk {

namespace {

// The set that must exist for the library to work: the constructor loads it first, and
// resolveSetName answers with it when a name is unknown.
const QString generalMidi = QStringLiteral("General MIDI");

// Reads at most one byte more than a patch file may hold, so an oversized file is refused without loading it whole.
QByteArray readBounded(QFile& file)
{
    return file.read(patchLibrary::maximumFileSize + 1);
}

// UTF-8 is tried first because it can report invalid input; Latin-1 accepts every byte, so the
// fallback cannot fail.
QString decodePatchText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    // One invalid sequence makes the whole file count as Latin-1: a lone byte 0xE9 is an error in
    // UTF-8 and becomes "é" here.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    // The decoder flag keeps a leading byte order mark as a character, which would otherwise end
    // up in the name of program 0.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

}

PatchLibrary::PatchLibrary(const QString& assetsDir, const QString& iniPath)
{
    userFolder = QFileInfo(iniPath).absolutePath() + QStringLiteral("/gpp");

    QFile shipped(assetsDir + QStringLiteral("gpp/General MIDI.gpp"));
    if (!shipped.open(QIODevice::ReadOnly))
        throw std::runtime_error("General MIDI patch file is missing.");
    // This call stands outside any try block, so an invalid General MIDI file ends construction,
    // while addFolder swallows the same errors for other files.
    addSet(generalMidi, readPatchFile(readBounded(shipped)));

    // This folder also holds the General MIDI file, which replaces its own set in place and so
    // stays first. The user folder comes last, so a user file with the name of a shipped set
    // overrides its programs.
    addFolder(assetsDir + QStringLiteral("gpp"));
    addFolder(userFolder);
}

QStringList PatchLibrary::readPatchFile(const QByteArray& bytes)
{
    // A file of exactly 262144 bytes passes; readBounded hands over at most one byte more, which
    // is enough to fail here.
    if (bytes.size() > patchLibrary::maximumFileSize)
        throw std::runtime_error("Patch file is too large.");

    QString text = decodePatchText(bytes);
    // Pairs go first: replacing single carriage returns first would turn each "\r\n" into two line
    // ends and double the line count.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    // 128 names with a final line end split into 129 parts, the last one empty. Only one such part
    // is dropped, so an additional blank line at the end is refused.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    if (lines.size() != patchLibrary::programCount)
        throw std::runtime_error("A GP5 patch file must contain exactly 128 lines, one name per MIDI program.");

    for (int i = 0; i < lines.size(); ++i) {
        lines[i] = lines[i].trimmed();
        // Blank lines keep their place, since the index is the program number. The made-up name
        // counts from 1, so a blank line at index 0 becomes "Program 1".
        if (lines[i].isEmpty())
            lines[i] = QStringLiteral("Program %1").arg(i + 1);
    }
    return lines;
}

void PatchLibrary::addFolder(const QString& dir)
{
    const QDir folder(dir);
    if (!folder.exists())
        return;
    QStringList names;
    for (const QString& name : folder.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort))
        if (name.endsWith(QStringLiteral(".gpp"), Qt::CaseInsensitive))
            names.append(name);
    // Ties in letter case are broken by the exact name, so the order never depends on the file system.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = QString::compare(a, b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });

    // The order decides which file wins when two give the same set name: "A.GPP" sorts before
    // "A.gpp", so the latter replaces the former.
    for (const QString& name : names) {
        try {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString setName = QFileInfo(file.fileName()).completeBaseName();
            addSet(setName, readPatchFile(readBounded(file)));
        } catch (const std::exception&) {
            // A broken user file must not hide the other sets.
        }
    }
}

void PatchLibrary::addSet(const QString& name, QStringList programs)
{
    for (PatchSet& set : sets) {
        if (set.name == name) {
            // Replacing in place keeps the position in the list, on which the fallback of
            // programNames to the first set relies.
            set.programs = std::move(programs);
            return;
        }
    }
    sets.append(PatchSet{name, std::move(programs)});
}

QString PatchLibrary::resolveSetName(const QString& name) const
{
    for (const PatchSet& set : sets)
        if (set.name == name)
            return name;
    return generalMidi;
}

QString PatchLibrary::importPatchFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Could not read the patch file.");
    // The file is read no further than the size check needs, whatever its length.
    const QByteArray bytes = readBounded(file);
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error("Could not read the patch file.");
    // Parsing comes before the folder is created or written to, so an invalid file leaves nothing
    // behind.
    const QStringList programs = readPatchFile(bytes);

    QString base = QFileInfo(path).completeBaseName();
    if (base.isEmpty())
        base = QStringLiteral("Custom");
    QString name = base;
    // If "Rock" is taken by other programs, "Rock (2)" is tried next, then "Rock (3)", until a
    // name is free or its set holds the same programs.
    for (int n = 2;; ++n) {
        const auto taken = std::find_if(sets.cbegin(), sets.cend(), [&](const PatchSet& set) { return set.name == name; });
        if (taken == sets.cend())
            break;
        // The decoded names are compared, not the bytes, so a copy that differs only in line ends
        // or encoding reuses the existing set.
        if (taken->programs == programs)
            return name;
        name = base + QStringLiteral(" (%1)").arg(n);
    }

    if (!QDir().mkpath(userFolder))
        throw std::runtime_error("Could not create the patch folder.");
    // QSaveFile replaces the target only on commit, so a failed write leaves no partial file. The
    // original bytes are stored, and the next start decodes them as was done here.
    QSaveFile target(userFolder + QLatin1Char('/') + name + QStringLiteral(".gpp"));
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.commit())
        throw std::runtime_error("Could not save the patch file.");
    addSet(name, programs);
    return name;
}

namespace patchLibrary {

// The result refers into `sets`, so it must not be used after that list is changed or destroyed.
const QStringList& programNames(const QList<PatchSet>& sets, const QString& name)
{
    for (const PatchSet& set : sets)
        if (set.name == name)
            return set.programs;
    return sets.constFirst().programs;
}

}

}
