/*
 * Builds chord definitions by hand and compares the symbols, note names and tone lists made from
 * them with values written out in advance. A table row starts from a plain definition whose bass
 * equals its root, and a row that needs more changes a copy of it through a small function. The
 * loops pass each row to the naming or interval code and put its label in the failure message, so
 * one wrong row doesn't hide the others.
 */
#include "chords/chord_naming.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using tesk::chords::Definition;

namespace {

struct NamedChord {
    const char* name;
    Definition d;
    const char* expected;
};

// Setting the bass to the root keeps a slash out of the expected name: spelled(7, 0) is plain G
// major, and only a later change of the bass to 11 turns it into Gmaj/B.
Definition spelled(int root, int type, int extension = 0, bool add = false)
{
    Definition d;
    d.root = root;
    d.bass = root;
    d.type = type;
    d.extension = extension;
    d.add = add;
    return d;
}

// The definition comes in by value, so the change works on a copy and no table row can touch
// another.
Definition with(Definition d, const std::function<void(Definition&)>& change)
{
    change(d);
    return d;
}

}

TEST(ChordNaming, SymbolsOfDefinitions)
{
    const NamedChord cases[] = {
        {"major triad", spelled(0, 0), "Cmaj"},
        {"minor seventh", spelled(9, 5), "Amin7"},
        {"power chord", spelled(0, 14), "C5"},
        {"flat names", with(spelled(10, 4), [](Definition& d) { d.sharp = false; }), "Bbmin"},
        {"sharp names", spelled(10, 4), "A#min"},
        {"major ninth reads as ninth", spelled(0, 0, 1), "C9"},
        {"dominant ninth", spelled(0, 1, 1), "C9"},
        {"major thirteenth", spelled(0, 2, 3), "Cmaj13"},
        {"minor eleventh", spelled(0, 4, 2), "Cmin11"},
        {"minor-major ninth", spelled(0, 6, 1), "CminMaj9"},
        {"added ninth", spelled(0, 0, 1, true), "Cmajadd9"},
        {"sus4 with ninth", spelled(0, 9, 1), "Csus49"},
        {"six-nine", spelled(0, 3, 1), "C69"},
        {"flat fifth", with(spelled(0, 1), [](Definition& d) { d.fifth = 1; }), "C7/5-"},
        {"sharp ninth", with(spelled(0, 1, 1), [](Definition& d) { d.ninth = 2; }), "C9/9+"},
        {"lowered thirteenth", with(spelled(0, 1, 3), [](Definition& d) { d.tonality = 1; }), "C13-"},
        {"slash bass", with(spelled(7, 0), [](Definition& d) { d.bass = 11; }), "Gmaj/B"},
        {"slash bass without fifth", with(spelled(7, 0), [](Definition& d) {
             d.bass = 11;
             // Index 2 of omissions is the fifth and index 1 the third. Only the missing fifth
             // shows in the name, as (no5), and it comes after the slash bass.
             d.omissions[2] = true;
         }), "Gmaj/B (no5)"},
        {"third omitted stays silent", with(spelled(0, 0), [](Definition& d) { d.omissions[1] = true; }), "Cmaj"},
        {"type outside the list", spelled(0, 15, 1), "C9"},
        {"type outside the list without extension", spelled(0, 15), "C"},
    };
    for (const NamedChord& c : cases)
        EXPECT_EQ(chordUi::chordName(c.d), QString::fromLatin1(c.expected)) << c.name;
}

TEST(ChordNaming, NoteNamesWrapAround)
{
    // Numbers outside 0 to 11 are brought back by whole octaves: -1 reads as 11, which is B, and
    // 13 as 1, which is C# or Db depending on the flag.
    EXPECT_EQ(chordUi::noteName(-1, true), "B");
    EXPECT_EQ(chordUi::noteName(13, true), "C#");
    EXPECT_EQ(chordUi::noteName(13, false), "Db");
    // Types 0 to 14 have a suffix, so 15 in the table above is the first value past the end; the
    // name then falls back to the root and the extension.
    EXPECT_EQ(chordUi::typeSuffixes().size(), 15);
    EXPECT_EQ(chordUi::typeSuffixes()[6], "minMaj7");
}

TEST(ChordNaming, TextbookSymbolsSpellTheirTones)
{
    struct Case {
        const char* symbol;
        Definition d;
        std::vector<int> tones; // pitch classes above C, in tone-slot order
    };
    const Case cases[] = {
        {"C9: C-E-G-Bb-D", spelled(0, 1, 1), {0, 4, 7, 10, 2}},
        {"C7/5-: C-E-Gb-Bb", with(spelled(0, 1), [](Definition& d) { d.fifth = 1; }), {0, 4, 6, 10}},
        {"C13: C-E-G-Bb-D-F-A", spelled(0, 1, 3), {0, 4, 7, 10, 2, 5, 9}},
        {"C69: C-E-G-A-D", spelled(0, 3, 1, true), {0, 4, 7, 9, 2}},
    };
    for (const Case& c : cases) {
        std::vector<int> tones;
        // A negative interval marks a slot with no tone. Dropping those closes the gaps, so this
        // compares the order of the tones but not the slot each came from; the test below does
        // check the slots.
        for (const int interval : tesk::chords::toneIntervals(c.d)) {
            if (interval >= 0)
                tones.push_back(interval);
        }
        EXPECT_EQ(tones, c.tones) << c.symbol;
    }
}

TEST(ChordNaming, TonesAndSlashBassOnTheirLetters)
{
    const auto flat = [](Definition d) {
        d.sharp = false;
        return d;
    };
    const auto over = [](Definition d, int bass) {
        d.bass = bass;
        return d;
    };
    struct Case {
        const char* chord;
        Definition d;
        const char* tones; // root, third, fifth, seventh, ninth, eleventh, thirteenth; "-" where none
        const char* name;
    };
    // Written from the chords' spelling in any harmony book; a white key keeps its own name.
    const Case cases[] = {
        {"G minor named with sharps", spelled(7, 4), "G Bb D - - - -", "Gmin"},
        {"C minor over its third", over(spelled(0, 4), 3), "C Eb G - - - -", "Cmin/Eb"},
        {"A major", spelled(9, 0), "A C# E - - - -", "Amaj"},
        {"Db major", flat(spelled(1, 0)), "Db F Ab - - - -", "Dbmaj"},
        {"C# major", spelled(1, 0), "C# F G# - - - -", "C#maj"},
        {"Bb seventh", flat(spelled(10, 1)), "Bb D F Ab - - -", "Bb7"},
        {"E seventh over its seventh", over(spelled(4, 1), 2), "E G# B D - - -", "E7/D"},
        {"C diminished", spelled(0, 12), "C Eb Gb A - - -", "Cdim"},
        {"F sus2", spelled(5, 8), "F G C - - - -", "Fsus2"},
        {"Ab over C", over(flat(spelled(8, 0)), 0), "Ab C Eb - - - -", "Abmaj/C"},
        {"Eb minor seventh with sharps", spelled(3, 5), "D# F# A# C# - - -", "D#min7"},
        {"Bb minor ninth", flat(spelled(10, 5, 1)), "Bb Db F Ab C - -", "Bbmin9"},
    };
    for (const Case& c : cases) {
        QStringList tones;
        for (int slot = 0; slot < 7; ++slot) {
            // An empty string means the slot has no tone. Writing a dash for it keeps all seven
            // positions, so a seventh that landed in the ninth's slot would fail.
            const QString tone = chordUi::toneName(c.d, slot);
            tones.push_back(tone.isEmpty() ? QStringLiteral("-") : tone);
        }
        EXPECT_EQ(tones.join(u' '), QString::fromLatin1(c.tones)) << c.chord;
        EXPECT_EQ(chordUi::chordName(c.d), QString::fromLatin1(c.name)) << c.chord;
    }
}
