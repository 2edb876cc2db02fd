/*
 * Turns the text of a scales file into the shared list of scales. The first call to definitions()
 * picks the source through buildDefinitions(), and readLibraryFile() falls back to the built-in
 * text when the file cannot be used; both sources end in parseScalesText(). The parser carries the
 * current section from marker to marker and files each entry by its own name first and by that
 * section second. The result stays in a function-local static, so positions and references into it
 * hold for the rest of the run.
 */
#include "scales/scale_library.h"

#include "model/assets_directory.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <algorithm>

namespace tesk::scaleLibrary {

namespace {

// Latin-1, every line followed by an empty line, as the shipped file has it.
constexpr char builtInScales[] =
    "[Scales]\n\n"
    "(majeure)=1\n\n"
    "Major Scale=1,3,5,6,8,10,12\n\n"
    "Pentatonic Major Scale =1,3,5,8,10\n\n"
    "Blues Major Scale=1,3,4,5,8,10\n\n"
    "(mineure)=2\n\n"
    "Minor Scale=1,3,4,6,8,9,11\n\n"
    "Melodic Minor Scale=1,3,4,6,8,10,12\n\n"
    "Harmonic Minor Scale=1,3,4,6,8,9,12\n\n"
    "Pentatonic Minor Scale=1,4,6,8,11\n\n"
    "Blues Minor Scale=1,4,6,7,8,11\n\n"
    "(Scales Sym\xE9triques)=3\n\n"
    "Augmented Scale=1,4,5,8,9,12\n\n"
    "Be-Bop Scale=1,3,5,6,8,10,11,12\n\n"
    "Chromatic Scale=1,2,3,4,5,6,7,8,9,10,11,12\n\n"
    "Whole-Half Scale=1,3,4,6,7,9,10,12\n\n"
    "Half-Whole Scale=1,2,4,5,7,8,10,11\n\n"
    "Whole Tone Scale=1,3,5,7,9,11\n\n"
    "Augmented fifth Scale=1,3,5,6,8,9,10,12\n\n"
    "(Scales Exotiques)=4\n\n"
    "Algerian Scale=1,3,4,7,8,9,12\n\n"
    "Arabian Scale=1,3,5,6,7,9,11\n\n"
    "Balinese Scale=1,2,4,8,9\n\n"
    "Bartok Scale=1,3,5,7,8,10,11\n\n"
    "Byzantine Scale=1,2,5,6,8,9,12\n\n"
    "Chinese Scale=1,3,5,8,10\n\n"
    "Egyptian Scale=1,3,6,8,11\n\n"
    "Enigmatic Scale=1,2,5,7,9,11,12\n\n"
    "Spanish Scale=1,2,5,6,8,9,11\n\n"
    "Spanish 8 Tone Scale=1,2,4,5,6,7,9,11\n\n"
    "Ethiopian Scale=1,3,4,6,8,9,11\n\n"
    "Gypsy Scale=1,2,5,6,8,10,11\n\n"
    "Hungarian Gypsy Scale=1,3,4,7,8,9,11\n\n"
    "Hindu Scale=1,3,5,6,8,9,11\n\n"
    "Iwato Scale=1,2,6,7,11\n\n"
    "Japanese Scale=1,2,6,8,9\n\n"
    "Javanese Scale=1,2,4,6,8,10,11\n\n"
    "Jewish Scale=1,2,5,6,8,9,11\n\n"
    "Hawaiian Scale=1,3,4,6,8,10,12\n\n"
    "Hirajoshi Scale=1,3,4,8,9\n\n"
    "Hungarian Minor Scale=1,3,4,7,8,9,12\n\n"
    "Hungarian Major Scale=1,4,5,7,8,10,11\n\n"
    "Kumoi Scale=1,2,6,8,9\n\n"
    "Leading Whole Tone Scale=1,3,5,7,9,11,12\n\n"
    "Mohammedan Scale=1,3,4,6,8,9,12\n\n"
    "Mongolian Scale=1,3,5,8,10\n\n"
    "Neapolitan Minor Scale=1,2,4,6,8,9,12\n\n"
    "Neapolitan Major Scale=1,2,4,6,8,10,12\n\n"
    "Oriental Scale=1,2,5,6,7,10,11\n\n"
    "Overtone Scale=1,3,5,7,8,10,11\n\n"
    "Pelog Scale=1,2,4,8,11\n\n"
    "Persian Scale=1,2,5,6,7,9,12\n\n"
    "(Modes Majeurs)=5\n\n"
    "Ionian Mode=1,3,5,6,8,10,12\n\n"
    "Dorian Mode=1,3,4,6,8,10,11\n\n"
    "Phrygian Mode=1,2,4,6,8,9,11\n\n"
    "Lydian Mode=1,3,5,7,8,10,12\n\n"
    "Mixolydian Mode=1,3,5,6,8,10,11\n\n"
    "Aeolian Mode=1,3,4,6,8,9,11\n\n"
    "Locrian Mode=1,2,4,6,7,9,11\n\n"
    "(Modes Mineurs)=6\n\n"
    "Ionian Harmonic Mode=1,3,4,6,8,9,12\n\n"
    "Locrian Nat 6 Mode=1,2,4,6,7,10,11\n\n"
    "Major Sharp 5 Mode=1,3,5,6,9,10,12\n\n"
    "Dorian Sharp 4 Mode=1,3,4,7,8,10,11\n\n"
    "Phrygian Major Mode=1,2,5,6,8,9,11\n\n"
    "Lydian Sharp 2 mode=1,4,5,7,8,10,12\n\n"
    "Superlocrian Double Flat 7 Mode=1,2,4,5,7,9,10\n\n"
    "Jazz Minor Mode=1,3,4,6,8,10,12\n\n"
    "Dorian b2 Minor Mode=1,2,4,6,8,10,11\n\n"
    "Lydian Augmented Minor Mode=1,3,5,7,9,10,12\n\n"
    "Lydian Flat 7 Minor Mode=1,3,5,7,8,10,11\n\n"
    "Mixolydian Flat 6 Minor Mode=1,3,5,6,8,9,11\n\n"
    "Locrian Sharp 2 Minor Mode=1,3,4,6,7,9,11\n\n"
    "Superlocrian Minor Mode=1,2,4,5,7,9,11\n\n"
    "(Modes Pentatoniques)=7\n\n"
    "Pentatonic Majeur Mode=1,3,5,8,10\n\n"
    "Pentatonic Mode 2=1,3,6,8,11\n\n"
    "Pentatonic Mode 3=1,4,6,9,11\n\n"
    "Pentatonic Mode 4=1,3,6,8,10\n\n"
    "Pentatonic Dominant Mode=1,3,5,8,11\n\n"
    "Pentatonic Minor Mode=1,4,6,8,11\n\n"
    "Altered Pentatonic Mode=1,2,5,8,10\n\n"
    "Blues Mode=1,4,6,7,8,10\n\n"
    "(Arp\xE8ges)=1\n\n"
    "Major Arpeggio=1,5,8\n\n"
    "Minor Arpeggio=1,4,8\n\n"
    "Major 7th Major Arpeggio=1,5,8,12\n\n"
    "Major 7th Minor Arpeggio=1,5,8,11\n\n"
    "Minor 7th Major Arpeggio=1,4,8,12\n\n"
    "Minor 7th Minor Arpeggio=1,4,8,11\n\n"
    "Major 9th Arpeggio=1,3,5,8,11\n\n"
    "Minor 9th Arpeggio=1,3,4,8,11\n\n"
    "Major 11th Arpeggio=1,3,5,6,8,11\n\n"
    "Minor 11th Arpeggio=1,3,4,6,8,11\n\n"
    "Major 13th Arpeggio=1,3,5,6,8,10,11\n\n"
    "Minor 13th Arpeggio=1,3,4,6,8,10,11\n\n"
    "Augmented Arpeggio=1,5,9\n\n"
    "Diminished Arpeggio=1,4,7,10\n\n";

// The sections a marker's number selects, 1 to 7, and the one its name reaches.
const std::vector<QString>& sectionNames()
{
    // The order matters: sectionOfMarker() and filingCategory() address these names by position.
    static const std::vector<QString> categories = {
        QStringLiteral("Major Scales"),     QStringLiteral("Minor Scales"), QStringLiteral("Symmetric Scales"),
        QStringLiteral("Exotic Scales"),    QStringLiteral("Major Modes"),  QStringLiteral("Minor Modes"),
        QStringLiteral("Pentatonic Modes"), QStringLiteral("Arpeggios")};
    return categories;
}

// The name is looked at before the number because the built-in arpeggio marker carries the value
// 1, which would file its entries as major scales.
QString sectionOfMarker(const QString& name, const QString& value)
{
    if (name.contains(QStringLiteral("Arp"), Qt::CaseInsensitive))
        return sectionNames()[7];
    bool ok = false;
    const int number = value.trimmed().toInt(&ok, 10);
    // A number outside the range goes to the nearest end and a value that is no number counts as
    // 0, so 9 gives the seventh section and "x" the first.
    return sectionNames()[std::size_t(std::clamp(ok ? number : 0, 1, 7) - 1)];
}

// The order of the tests decides where a scale lands: "Blues Mode" stands under the pentatonic
// marker but is filed under Blues, and "Pentatonic Minor Scale" leaves the minor section for the
// pentatonic modes. A section that is still empty comes back empty.
QString filingCategory(const QString& name, const QString& section)
{
    if (name.contains(QStringLiteral("Blues"), Qt::CaseInsensitive))
        return QStringLiteral("Blues");
    if (name.contains(QStringLiteral("Pentatonic"), Qt::CaseInsensitive))
        return QStringLiteral("Pentatonic Modes");
    // The two sections share one filing category, so their own names do not occur in
    // categoryOrder().
    if (section == sectionNames()[0] || section == sectionNames()[1])
        return QStringLiteral("Major & Minor");
    return section;
}

// The text counts semitones from 1 and the program from 0: "1,4,8" becomes 0, 3, 7. A piece that
// is no number or lies outside 1..12 is dropped alone, so "1,x,13,5" still gives 0, 4. Order and
// duplicates stay as written.
std::vector<int> degreesOf(const QString& value)
{
    std::vector<int> degrees;
    for (const QString& piece : value.split(u',')) {
        bool ok = false;
        const int degree = piece.trimmed().toInt(&ok, 10);
        if (ok && degree >= 1 && degree <= 12)
            degrees.push_back(degree - 1);
    }
    return degrees;
}

Library buildDefinitions()
{
    // The application's folder is known only once an application object exists; without one the
    // built-in text is used and no file is looked for.
    if (QCoreApplication::instance() == nullptr)
        return parseScalesText(builtInText());
    // The file name is appended directly, so the separator has to come with the directory.
    return readLibraryFile(assetsDirectoryFor(QCoreApplication::applicationDirPath(), true) + QStringLiteral("Scales.dat"));
}

}

// These texts must match what filingCategory() returns, letter for letter: the scale picker
// compares them for equality, and an entry whose category is not listed here appears in none of
// its submenus.
const std::vector<QString>& categoryOrder()
{
    static const std::vector<QString> order = {
        QStringLiteral("Major & Minor"),    QStringLiteral("Major Modes"), QStringLiteral("Minor Modes"),
        QStringLiteral("Arpeggios"),        QStringLiteral("Pentatonic Modes"), QStringLiteral("Blues"),
        QStringLiteral("Symmetric Scales"), QStringLiteral("Exotic Scales")};
    return order;
}

const QByteArray& builtInText()
{
    // The array's size includes the terminating null, which is not part of the text and is left
    // off.
    static const QByteArray text(builtInScales, qsizetype(sizeof(builtInScales) - 1));
    return text;
}

// One pass over the lines with two pieces of state: whether the "[Scales]" header has been seen,
// and the section of the last marker. Trimming each line also removes the carriage return of a
// file with Windows line ends.
Library parseScalesText(const QByteArray& latin1Text)
{
    Library library;
    bool inSection = false;
    QString section;
    for (const QString& rawLine : QString::fromLatin1(latin1Text).split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (!inSection) {
            inSection = line == QLatin1String("[Scales]");
            continue;
        }
        // A repeated header is passed over and keeps the current section; this test must stand
        // before the next one, which would end the parsing at it.
        if (line == QLatin1String("[Scales]"))
            continue;
        if (line.startsWith(u'['))
            break;
        // Only the first equals sign separates name and value. Empty lines have none and are
        // skipped here.
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString name = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1);
        // A line such as "(mineure)=2" is a marker, not a scale: it sets the section for the
        // entries after it, up to the next marker.
        if (name.startsWith(u'(')) {
            section = sectionOfMarker(name, value);
            continue;
        }
        ScaleDefinition scale;
        scale.category = filingCategory(name, section);
        // The entry is renamed once here, and indexOf() applies the same change to the name it
        // looks for; the two must stay in step or a lookup of "Minor Scale" finds nothing.
        scale.name = name == QLatin1String("Minor Scale") ? QStringLiteral("Natural Minor") : name;
        scale.degrees = degreesOf(value);
        // An entry left without a single valid degree is dropped, which keeps the promise that
        // degrees is never empty. Later entries move up, so an index counts the kept scales and
        // not the lines.
        if (!scale.degrees.empty())
            library.push_back(std::move(scale));
    }
    return library;
}

Library readLibraryFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileBytes)
        return parseScalesText(builtInText());
    // The size is checked again on what was read: a file that grew after the check is not read past the bound.
    const QByteArray bytes = file.read(maxFileBytes + 1);
    // The read asks for one byte more than allowed, so exactly 1048576 bytes pass and 1048577 are
    // refused. A read that fails also arrives here as an empty array.
    if (bytes.isEmpty() || bytes.size() > maxFileBytes)
        return parseScalesText(builtInText());
    return parseScalesText(bytes);
}

// The first call settles the source for the whole run: made before the application object exists,
// it fixes the built-in list even if a file is there.
const Library& definitions()
{
    static const Library result = buildDefinitions();
    return result;
}

// The pointer leads into the library's own storage and is valid only as long as that vector lives
// unchanged.
const ScaleDefinition* entry(const Library& library, int index)
{
    if (index < 0 || std::size_t(index) >= library.size())
        return nullptr;
    return &library[std::size_t(index)];
}

// The name is taken by value because it may be replaced before the search. The comparison is
// exact, including case, and the first of several equal names wins.
int indexOf(const Library& library, QString name)
{
    if (name == QLatin1String("Minor Scale"))
        name = QStringLiteral("Natural Minor");
    const auto found = std::find_if(library.begin(), library.end(),
                                    [&name](const ScaleDefinition& scale) { return scale.name == name; });
    return found == library.end() ? 0 : int(found - library.begin());
}

}

namespace tesk::keyboard {

// A copy made once from definitions(), without leaving out or reordering anything, so one index
// addresses the same scale in both lists.
const std::vector<std::vector<int>>& scales()
{
    static const std::vector<std::vector<int>> values = [] {
        std::vector<std::vector<int>> degrees;
        for (const scaleLibrary::ScaleDefinition& scale : scaleLibrary::definitions())
            degrees.push_back(scale.degrees);
        return degrees;
    }();
    return values;
}

}
