/*
 * Checks the chord library, a JSON array kept as text in the settings file and shared by
 * instruments with different numbers of strings. Reading filters the array down to valid entries
 * of one string count, and storing merges an edited list of that count back without disturbing the
 * other elements. The first tests work on text alone; the last two go through a settings file,
 * including one that cannot be written.
 */
#include "chords/chord_library.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tesk;

namespace {

// The length of the strings array is what makes an entry belong to a string count; the frets are
// all 0 because only names and positions are compared.
Json entry(const std::string& name, int strings)
{
    return Json{{"$type", "Chord"}, {"name", name}, {"strings", std::vector<int>(std::size_t(strings), 0)}};
}

// Elements without a name are given as their JSON text. The string "note" therefore appears with
// its quotes and cannot be mistaken for an entry of that name.
std::vector<std::string> names(const Json& list)
{
    std::vector<std::string> result;
    for (const Json& element : list)
        result.push_back(element.is_object() && element.contains("name") ? element["name"].get<std::string>()
                                                                          : element.dump());
    return result;
}

QString text(const Json& value)
{
    return QString::fromStdString(value.dump());
}

}

TEST(ChordLibrary, LoadsOnlyWellFormedEntriesOfTheStringCount)
{
    Json stored = Json::array({entry("six", 6), entry("seven", 7), 42, entry("four", 4), entry("six again", 6)});
    Json textFret = entry("text fret", 6);
    textFret["strings"][2] = "5";
    Json farFret = entry("far fret", 6);
    // A number of the right type is still refused when the fret is out of range.
    farFret["strings"][0] = 100;
    Json fractional = entry("half fret", 6);
    fractional["strings"][0] = 2.5;
    stored.push_back(textFret);
    stored.push_back(farFret);
    stored.push_back(fractional);
    EXPECT_EQ(names(chords::libraryEntries(text(stored), 6)), (std::vector<std::string>{"six", "six again"}));
    EXPECT_EQ(names(chords::libraryEntries(text(stored), 7)), (std::vector<std::string>{"seven"}));
    EXPECT_TRUE(chords::libraryEntries(QStringLiteral("{not json"), 6).empty());
    // The object has one string and the count asked for is 1, so only the missing array around it
    // makes the result empty.
    EXPECT_TRUE(chords::libraryEntries(QStringLiteral("{\"strings\": [0]}"), 1).empty());
}

TEST(ChordLibrary, StoringKeepsEveryForeignElementInPlace)
{
    const Json stored = Json::array({entry("seven", 7), entry("a", 6), "note", entry("b", 6), entry("four", 4)});
    struct Case {
        const char* name;
        Json working;
        std::vector<std::string> expected;
    };
    // The stored six-string places are the second and fourth. Edited entries fill them in order:
    // with only "y", it takes the second place and the fourth disappears. With three, "z" follows
    // "y" directly and comes before "four".
    const Case cases[] = {
        {"same count", Json::array({entry("x", 6), entry("y", 6)}), {"seven", "x", "\"note\"", "y", "four"}},
        {"one removed", Json::array({entry("y", 6)}), {"seven", "y", "\"note\"", "four"}},
        {"all removed", Json::array(), {"seven", "\"note\"", "four"}},
        {"one added goes after the last entry",
         Json::array({entry("x", 6), entry("y", 6), entry("z", 6)}),
         {"seven", "x", "\"note\"", "y", "z", "four"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(chords::mergedLibrary(text(stored), 6, c.working)), c.expected) << c.name;
    EXPECT_EQ(names(chords::mergedLibrary(text(Json::array({entry("seven", 7)})), 6,
                                          Json::array({entry("x", 6)}))),
              (std::vector<std::string>{"seven", "x"}))
        << "without entries of the count, new ones go at the end";
    // Stored text that cannot be parsed counts as an empty library, so saving still works and
    // replaces it.
    EXPECT_EQ(names(chords::mergedLibrary(QStringLiteral("garbage"), 6, Json::array({entry("x", 6)}))),
              (std::vector<std::string>{"x"}));
}

TEST(ChordLibrary, RoundTripThroughTheSettingsFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("TeskRivare.ini"));
    EXPECT_TRUE(chords::loadLibrary(path, 6).empty()) << "a fresh settings file has an empty library";
    {
        // The inner scope destroys this object, and so writes the file, before the library
        // functions open the same path.
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Chords/Library"), text(Json::array({entry("seven", 7), entry("a", 6)})));
    }
    ASSERT_TRUE(chords::storeLibrary(path, 6, Json::array({entry("b, with a comma", 6)})));
    EXPECT_EQ(names(chords::loadLibrary(path, 6)), (std::vector<std::string>{"b, with a comma"}));
    // Storing the six-string list must leave the seven-string entry in the file.
    EXPECT_EQ(names(chords::loadLibrary(path, 7)), (std::vector<std::string>{"seven"}));
}

TEST(ChordLibrary, AFailedWriteIsReported)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString path = folder.filePath(QStringLiteral("TeskRivare.ini"));
    {
        // Creates an empty file, since permissions can be taken away only from a file that exists.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    // The administrator writes any file; the process file system refuses even them.
    if (::geteuid() == 0)
        path = QStringLiteral("/proc/self/TeskRivare.ini");
    EXPECT_FALSE(chords::storeLibrary(path, 6, Json::array({entry("x", 6)})));
}
