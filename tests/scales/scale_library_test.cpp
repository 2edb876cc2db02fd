/*
 * Checks the scale library from its text form to its lookups. The text is parsed into an ordered
 * list of named scales, each with a category and degrees counted in semitones from 0; indexes into
 * that list identify scales elsewhere, so the order is checked as well as the content. Further
 * tests cover malformed text, lookups that find nothing, the fallback from a file to the built-in
 * text, and the file placed beside the test program. Musical relations between scales serve as a
 * second check that does not depend on the copied tables.
 */
#include "scales/scale_library.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

using namespace tesk;
using tesk::scaleLibrary::Library;
using tesk::scaleLibrary::parseScalesText;

namespace {

// The text is parsed on the first call only, and the tests share the constant result, so
// references into it stay valid for the rest of the run.
const Library& builtIn()
{
    static const Library library = parseScalesText(scaleLibrary::builtInText());
    return library;
}

// Returns a reference into the given library, which must therefore outlive it. A missing name
// throws, which the test framework reports as a failure, instead of dereferencing the end
// iterator.
const scaleLibrary::ScaleDefinition& named(const Library& library, const QString& name)
{
    const auto found = std::find_if(library.begin(), library.end(), [&](const auto& scale) { return scale.name == name; });
    if (found == library.end())
        throw std::runtime_error("no scale " + name.toStdString());
    return *found;
}

// The scale heard from its degree `from` upwards, as semitones above that degree.
std::vector<int> rotation(const std::vector<int>& degrees, std::size_t from)
{
    std::vector<int> rotated;
    // Adding 12 before the remainder keeps notes that wrapped past the octave from going negative.
    // For {0, 2, 4, 7, 9} from index 4 the differences to 9 give 0, 3, 5, 7, 10. The index must be
    // smaller than the number of degrees.
    for (std::size_t k = 0; k < degrees.size(); ++k)
        rotated.push_back((degrees[(from + k) % degrees.size()] - degrees[from] + 12) % 12);
    return rotated;
}

// Opening for writing truncates an earlier file of the same name. The file is closed when the
// function returns, so a reader given the path sees all the bytes.
QString writeFile(const QTemporaryDir& folder, const QByteArray& bytes)
{
    const QString path = folder.filePath(QStringLiteral("Scales.dat"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the scales file");
    return path;
}

}

TEST(ScaleLibrary, BuiltInTextGivesNinetyScalesFiledByCategory)
{
    const Library& library = builtIn();
    // The size is asserted first because the rows below index the library directly, up to 89.
    ASSERT_EQ(library.size(), 90u);
    struct Entry {
        int index;
        const char* name;
        const char* category;
        std::vector<int> degrees;
    };
    // The rows tie positions to names: inserting or reordering a scale in the text shifts the
    // indexes after it and fails here, even if each scale is still right.
    const Entry entries[] = {
        {0, "Major Scale", "Major & Minor", {0, 2, 4, 5, 7, 9, 11}},
        {1, "Pentatonic Major Scale", "Pentatonic Modes", {0, 2, 4, 7, 9}},
        {2, "Blues Major Scale", "Blues", {0, 2, 3, 4, 7, 9}},
        {3, "Natural Minor", "Major & Minor", {0, 2, 3, 5, 7, 8, 10}},
        {5, "Harmonic Minor Scale", "Major & Minor", {0, 2, 3, 5, 7, 8, 11}},
        {10, "Chromatic Scale", "Symmetric Scales", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {46, "Persian Scale", "Exotic Scales", {0, 1, 4, 5, 6, 8, 11}},
        {48, "Dorian Mode", "Major Modes", {0, 2, 3, 5, 7, 9, 10}},
        {59, "Lydian Sharp 2 mode", "Minor Modes", {0, 3, 4, 6, 7, 9, 11}},
        {62, "Dorian b2 Minor Mode", "Minor Modes", {0, 1, 3, 5, 7, 9, 10}},
        {74, "Altered Pentatonic Mode", "Pentatonic Modes", {0, 1, 4, 7, 9}},
        {75, "Blues Mode", "Blues", {0, 3, 5, 6, 7, 9}},
        {76, "Major Arpeggio", "Arpeggios", {0, 4, 7}},
        {89, "Diminished Arpeggio", "Arpeggios", {0, 3, 6, 9}},
    };
    for (const Entry& expected : entries) {
        SCOPED_TRACE(expected.name);
        const auto& scale = library[std::size_t(expected.index)];
        EXPECT_EQ(scale.name, QString::fromLatin1(expected.name));
        EXPECT_EQ(scale.category, QString::fromLatin1(expected.category));
        EXPECT_EQ(scale.degrees, expected.degrees);
    }
    const auto countIn = [&](const char* category) {
        return std::count_if(library.begin(), library.end(),
                             [&](const auto& scale) { return scale.category == QLatin1String(category); });
    };
    // The eight counts add up to 90, the size of the library, so no scale is left without a
    // category or filed under another one.
    EXPECT_EQ(countIn("Major & Minor"), 4);
    EXPECT_EQ(countIn("Pentatonic Modes"), 9);
    EXPECT_EQ(countIn("Blues"), 3);
    EXPECT_EQ(countIn("Symmetric Scales"), 7);
    EXPECT_EQ(countIn("Exotic Scales"), 32);
    EXPECT_EQ(countIn("Major Modes"), 7);
    EXPECT_EQ(countIn("Minor Modes"), 14);
    EXPECT_EQ(countIn("Arpeggios"), 14);
}

// What any music theory book says of these scales, checked on the library rather than copied from it.
TEST(ScaleLibrary, ModesAreRotationsOfTheMajorScale)
{
    const Library& library = builtIn();
    const std::vector<int>& major = named(library, QStringLiteral("Major Scale")).degrees;
    const char* modes[] = {"Ionian Mode",     "Dorian Mode",  "Phrygian Mode", "Lydian Mode",
                           "Mixolydian Mode", "Aeolian Mode", "Locrian Mode"};
    // The mode names stand in the order of the degrees they start on. For degree 1 the major scale
    // is read from 2, which gives 0, 2, 3, 5, 7, 9, 10, the Dorian mode.
    for (std::size_t degree = 0; degree < 7; ++degree) {
        SCOPED_TRACE(modes[degree]);
        EXPECT_EQ(named(library, QString::fromLatin1(modes[degree])).degrees, rotation(major, degree));
    }
    EXPECT_EQ(named(library, QStringLiteral("Natural Minor")).degrees,
              named(library, QStringLiteral("Aeolian Mode")).degrees);
    // The minor pentatonic is the major pentatonic from its fifth note (A C D E G over C D E G A).
    EXPECT_EQ(named(library, QStringLiteral("Pentatonic Minor Scale")).degrees,
              rotation(named(library, QStringLiteral("Pentatonic Major Scale")).degrees, 4));
    // Dorian flat 2 is the melodic minor heard from its second note; the major blues scale is the major pentatonic
    // with the minor third as a passing note (C D Eb E G A).
    EXPECT_EQ(named(library, QStringLiteral("Dorian b2 Minor Mode")).degrees,
              rotation(named(library, QStringLiteral("Melodic Minor Scale")).degrees, 1));
    EXPECT_EQ(named(library, QStringLiteral("Blues Major Scale")).degrees, (std::vector<int>{0, 2, 3, 4, 7, 9}));
    // These two scales differ in their last degree only, 10 against 11, so mixing them up would be
    // easy to overlook.
    EXPECT_NE(named(library, QStringLiteral("Dorian b2 Minor Mode")).degrees,
              named(library, QStringLiteral("Neapolitan Major Scale")).degrees);
    // Whole steps only, and the harmonic minor's raised seventh.
    EXPECT_EQ(named(library, QStringLiteral("Whole Tone Scale")).degrees, (std::vector<int>{0, 2, 4, 6, 8, 10}));
    EXPECT_EQ(named(library, QStringLiteral("Harmonic Minor Scale")).degrees, (std::vector<int>{0, 2, 3, 5, 7, 8, 11}));
}

TEST(ScaleLibrary, ParsingFilesEntriesAndSkipsWhatIsMalformed)
{
    struct Case {
        const char* name;
        QByteArray text;
        // Name, category and degrees of each scale that should survive, in the order of the text.
        std::vector<std::tuple<QString, QString, std::vector<int>>> expected;
    };
    // The text counts semitones from 1 to 12 and the library from 0, so 1,5,8 becomes 0, 4, 7.
    // Pieces that are no number or lie outside that range are dropped, and a scale left with none,
    // such as B=13,14, is dropped whole. A line with a name in parentheses sets the category for
    // the entries after it, but an entry named Blues or Pentatonic is filed by its name first. The
    // byte E8 in the arpeggio row is a Latin-1 letter, so the parser is also given text that is
    // not valid UTF-8.
    const Case cases[] = {
        {"lines before the section are not read",
         "A=1,3\n[Other]\nB=1,2\n[Scales]\n(x)=5\nC=1,5", {{"C", "Major Modes", {0, 4}}}},
        {"another section ends the reading",
         "[Scales]\n(x)=3\nC=1,5\n[Other]\nD=1,2", {{"C", "Symmetric Scales", {0, 4}}}},
        {"a second section line is skipped", "[Scales]\n(x)=4\nC=1\n[Scales]\nD=1,2",
         {{"C", "Exotic Scales", {0}}, {"D", "Exotic Scales", {0, 1}}}},
        {"carriage returns and indentation", "  [Scales]\r\n  (m)=6\r\n   E = 1, 2 \r\n",
         {{"E", "Minor Modes", {0, 1}}}},
        {"a marker named Arp files arpeggios whatever its number", "[Scales]\n(Arp\xE8ges)=1\nA=1,5,8",
         {{"A", "Arpeggios", {0, 4, 7}}}},
        {"marker 0 and text select the major scales", "[Scales]\n(a)=0\nA=1\n(b)=x\nB=1",
         {{"A", "Major & Minor", {0}}, {"B", "Major & Minor", {0}}}},
        {"marker 9 selects the pentatonic modes", "[Scales]\n(a)=9\nA=1", {{"A", "Pentatonic Modes", {0}}}},
        {"blues before pentatonic before the section", "[Scales]\n(a)=7\nBlues Mode=1\n(b)=1\nPentatonic X=1\nMajor Scale=1",
         {{"Blues Mode", "Blues", {0}}, {"Pentatonic X", "Pentatonic Modes", {0}}, {"Major Scale", "Major & Minor", {0}}}},
        {"an entry before any marker has no category", "[Scales]\nA=1", {{"A", "", {0}}}},
        {"Minor Scale is listed as Natural Minor", "[Scales]\n(m)=2\nMinor Scale=1,3,4,6,8,9,11",
         {{"Natural Minor", "Major & Minor", {0, 2, 3, 5, 7, 8, 10}}}},
        {"bad pieces skipped, duplicates kept", "[Scales]\n(a)=1\nA=1,13,0,x,5,5\nB=13,14",
         {{"A", "Major & Minor", {0, 4, 4}}}},
        {"no equals sign is ignored; an empty name is a scale", "[Scales]\n(a)=1\nplain line\n=1,3",
         {{"", "Major & Minor", {0, 2}}}},
        {"only the first equals sign splits", "[Scales]\n(a)=1\nA=1,3=5", {{"A", "Major & Minor", {0}}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Library library = parseScalesText(test.text);
        // The sizes must agree before the loop, since it indexes the expected list by the
        // positions of the parsed one.
        ASSERT_EQ(library.size(), test.expected.size());
        for (std::size_t i = 0; i < library.size(); ++i) {
            EXPECT_EQ(library[i].name, std::get<0>(test.expected[i]));
            EXPECT_EQ(library[i].category, std::get<1>(test.expected[i]));
            EXPECT_EQ(library[i].degrees, std::get<2>(test.expected[i]));
        }
    }
}

TEST(ScaleLibrary, IndexOfReadsMinorScaleAsNaturalMinorAndFallsBackToZero)
{
    const Library& library = builtIn();
    // The parser lists Minor Scale as Natural Minor, so the lookup has to accept the old name too
    // and lead to the same index.
    EXPECT_EQ(scaleLibrary::indexOf(library, QStringLiteral("Minor Scale")), 3);
    EXPECT_EQ(scaleLibrary::indexOf(library, QStringLiteral("Natural Minor")), 3);
    EXPECT_EQ(scaleLibrary::indexOf(library, QStringLiteral("Dorian Mode")), 48);
    // Names are compared with their case. A result of 0 can mean the first scale or no match at
    // all, so a caller cannot tell the two apart from the index alone.
    EXPECT_EQ(scaleLibrary::indexOf(library, QStringLiteral("dorian mode")), 0);
    EXPECT_EQ(scaleLibrary::indexOf(library, QStringLiteral("Nothing")), 0);
    // Even an empty library answers 0, an index that has no entry. This is why the bounds check
    // lies in entry, which gives null for any index outside the library.
    EXPECT_EQ(scaleLibrary::indexOf(Library{}, QStringLiteral("Major Scale")), 0);
    EXPECT_EQ(scaleLibrary::entry(Library{}, 0), nullptr);
    EXPECT_EQ(scaleLibrary::entry(library, -1), nullptr);
    EXPECT_EQ(scaleLibrary::entry(library, 90), nullptr);
    // Index 89 is the last valid one; the pointer is asserted before the next line reads through
    // it.
    ASSERT_NE(scaleLibrary::entry(library, 89), nullptr);
    EXPECT_EQ(scaleLibrary::entry(library, 89)->name, QStringLiteral("Diminished Arpeggio"));
}

TEST(ScaleLibrary, FileIsReadWhenPresentAndWithinItsBound)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray own = "[Scales]\n(a)=5\nOwn Mode=1,2,3\n";
    // The padding follows a valid scale, so reading this file would give one scale named Own Mode.
    // Getting 90 scales instead shows that the size alone turned it away.
    QByteArray huge = own;
    huge.append(QByteArray(int(scaleLibrary::maxFileBytes), ' '));
    struct Case {
        const char* name;
        std::optional<QByteArray> bytes; // none: no file at all
        int size;
        // Null where the library is expected to be empty and has no first scale.
        const char* first;
    };
    // A missing, empty or oversized file falls back to the built-in text, but a file that is read
    // and lacks the section does not: it gives an empty library.
    const Case cases[] = {
        {"no file gives the built-in text", std::nullopt, 90, "Major Scale"},
        {"an empty file gives the built-in text", QByteArray(), 90, "Major Scale"},
        {"a file of its own", own, 1, "Own Mode"},
        {"a file without the section gives an empty library", QByteArray("[Other]\nA=1,2\n"), 0, nullptr},
        {"a file above one mebibyte is not read", huge, 90, "Major Scale"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Removing the file of the row before keeps the rows independent of their order; the row
        // without a file would otherwise find an old one.
        QFile::remove(folder.filePath(QStringLiteral("Scales.dat")));
        const QString path =
            test.bytes ? writeFile(folder, *test.bytes) : folder.filePath(QStringLiteral("Scales.dat"));
        const Library library = scaleLibrary::readLibraryFile(path);
        // This has to stop the test on a wrong size, because front() below needs at least one
        // scale.
        ASSERT_EQ(int(library.size()), test.size);
        if (test.first != nullptr)
            EXPECT_EQ(library.front().name, QString::fromLatin1(test.first));
        else
            EXPECT_EQ(scaleLibrary::indexOf(library, QStringLiteral("Major Scale")), 0);
    }
}

TEST(ScaleLibrary, ShippedFileHoldsTheBuiltInText)
{
    // The path starts from the folder of the test program, not the working directory, so the test
    // can be started from anywhere.
    QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/assets/Scales.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "assets/Scales.dat is missing beside the tests";
    EXPECT_EQ(file.readAll(), scaleLibrary::builtInText());
    // The program's own library comes from that file: every degree list there reaches the keyboard panel.
    ASSERT_EQ(scaleLibrary::definitions().size(), 90u);
    ASSERT_EQ(keyboard::scales().size(), 90u);
    // Index 48 is the Dorian mode in the library as well, so the keyboard panel's list must keep
    // the library's order.
    EXPECT_EQ(keyboard::scales()[48], (std::vector<int>{0, 2, 3, 5, 7, 9, 10}));
}
