#include "chords/chord_naming.h"
#include "chords/chord_readings.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <optional>
#include <set>

using namespace tesk;

namespace {

unsigned notesOf(std::initializer_list<int> pitchClasses)
{
    unsigned classes = 0;
    for (const int c : pitchClasses)
        classes |= 1u << c;
    return classes;
}

QStringList readingNames(unsigned mask, int bass)
{
    QStringList names;
    for (const chords::Definition& d : chords::chordReadings(mask, bass, true))
        names.push_back(chordUi::chordName(d));
    return names;
}

}

TEST(ChordReadings, AlteredNinthsAndEleventhsSeparatePartsAndOneNamePerReading)
{
    struct Case {
        const char* chord;
        unsigned notes; // written from the chord by hand
        int bass;
        QStringList present;
        QStringList absent;
    };
    const Case cases[] = {
        // An altered ninth on its seventh chord, as the ninth list writes it.
        {"C7b9: C E G Bb Db", notesOf({0, 4, 7, 10, 1}), 0, {"C7/9-"}, {"C9-"}},
        {"C11b9: C E G Bb Db F", notesOf({0, 4, 7, 10, 1, 5}), 0, {"C11/9-"}, {}},
        {"E7#9: E G# B D G", notesOf({4, 8, 11, 2, 7}), 4, {"E7/9+"}, {"E9+"}},
        // A raised ninth on a minor third names one note twice.
        {"Am11: A C E G D", notesOf({9, 0, 4, 7, 2}), 9, {"Amin11"}, {"Amin11/9+", "Amin7add11"}},
        {"C6: C E G A", notesOf({0, 4, 7, 9}), 0, {"C6", "Amin7/C"}, {"C6add13", "Cmajadd13"}},
        // D E G A is Dsus2 with an added eleventh or Dsus4 with an added ninth: one reading on D, listed once, the
        // one with the lower added tone.
        {"Dsus4add9: D G A E", notesOf({2, 7, 9, 4}), 2, {"Dsus4add9"}, {"Dsus49", "Dsus2add11"}},
        {"Gm6add11: G Bb D E C", notesOf({7, 10, 2, 4, 0}), 7, {"Gmin6add11"}, {"Gmin611"}},
        {"C9: C E G Bb D", notesOf({0, 4, 7, 10, 2}), 0, {"C9"}, {"Cmaj9", "C7add9"}},
        {"Bm7b5: B D F A", notesOf({11, 2, 5, 9}), 11, {"Bmin7/5-", "Dmin6/B"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chord);
        const std::vector<chords::Definition> readings = chords::chordReadings(c.notes, c.bass, true);
        const QStringList names = readingNames(c.notes, c.bass);
        for (const QString& name : c.present)
            EXPECT_TRUE(names.contains(name)) << name.toStdString() << " in " << names.join(", ").toStdString();
        for (const QString& name : c.absent)
            EXPECT_FALSE(names.contains(name)) << name.toStdString() << " in " << names.join(", ").toStdString();
        std::set<int> roots;
        for (std::size_t i = 0; i < readings.size(); ++i) {
            EXPECT_EQ(chords::pitchClassMask(readings[i]), c.notes) << names[int(i)].toStdString();
            EXPECT_TRUE(roots.insert(readings[i].root).second) << "two readings on one root: " << names.join(", ").toStdString();
            EXPECT_EQ(chords::consistentDefinition(readings[i]), readings[i]) << names[int(i)].toStdString();
            // A number run into another part (sus49, min611) is a name the builder never writes.
            EXPECT_FALSE(names[int(i)].contains(QStringLiteral("sus49")) || names[int(i)].contains(QStringLiteral("611"))
                         || names[int(i)].contains(QStringLiteral("613")))
                << names[int(i)].toStdString();
        }
    }
}

TEST(ChordReadings, TheChordAsNamedAndItsBassComeFirstReadingsOnATensionLast)
{
    struct Case {
        const char* chord;
        unsigned notes; // written from the chord by hand
        int bass;
        std::optional<chords::Definition> named;
        QStringList first; // the first readings, in order
        const char* last;  // the last reading, empty when not checked
    };
    chords::Definition gMinorThirteenth;
    gMinorThirteenth.root = 7;
    gMinorThirteenth.type = 5;
    gMinorThirteenth.extension = 3;
    gMinorThirteenth.omissions[5] = true;
    gMinorThirteenth.bass = 5;
    gMinorThirteenth.sharp = false;
    const Case cases[] = {
        {"C6 over C", notesOf({0, 4, 7, 9}), 0, std::nullopt, {"C6", "Amin7/C"}, ""},
        {"Am7 over A", notesOf({0, 4, 7, 9}), 9, std::nullopt, {"Amin7", "C6/A"}, ""},
        // G Bb D E F A over F, named Gm13/F: the F reading next, B flat (its third) after, E (its sixth) last.
        {"Gm13/F", notesOf({5, 10, 4, 9, 2, 7}), 5, gMinorThirteenth, {"Gmin13/F", "Fmaj13 (no5)"},
         "Emin11/5-/9-/F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chord);
        QStringList names;
        for (const chords::Definition& d :
             chords::chordReadings(c.notes, c.bass, false, c.named ? &*c.named : nullptr))
            names.push_back(chordUi::chordName(d));
        ASSERT_GE(names.size(), c.first.size()) << names.join(", ").toStdString();
        EXPECT_EQ(names.mid(0, c.first.size()), c.first) << names.join(", ").toStdString();
        if (*c.last != 0) {
            EXPECT_EQ(names.back(), c.last) << names.join(", ").toStdString();
        }
    }
}
