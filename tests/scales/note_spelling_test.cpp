/*
 * Checks how pitch numbers become note names: whole scales on a given root, the twelve roots, one
 * pitch on a chosen letter, and the strings of a tuning. Scales are given as semitones above the
 * root, and roots as pitch classes with C as 0. The expected names are written by hand, while the
 * scale degrees are also compared with the parsed built-in library, so a table row cannot drift
 * away from the scale it names.
 */
#include "scales/note_spelling.h"
#include "scales/scale_library.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tesk;

namespace {

// QString::split keeps empty parts here, so the names in a table string must be parted by exactly
// one space.
QStringList split(const char* notes)
{
    return QString::fromLatin1(notes).split(u' ');
}

}

// The notes and their spelling written from music theory for 25 scales guitarists use most, on C, on E (a sharp
// key) and on Bb (a flat key); the degrees are checked against the library's own entries.
TEST(NoteSpelling, CommonScalesInThreeKeys)
{
    struct Case {
        const char* name;
        // Semitones above the root, which are added to the root and wrapped at 12: degree 4 on Bb
        // is 10 + 4 = 14, pitch class 2, spelled D.
        std::vector<int> degrees;
        const char* onC;
        const char* onE;
        const char* onBFlat;
    };
    // Scales of seven notes use each letter once. Others may repeat or skip letters: the eight
    // notes of Be-Bop on C hold both Bb and B, and Blues Minor on C holds Gb and G.
    const Case cases[] = {
        {"Major Scale", {0, 2, 4, 5, 7, 9, 11}, "C D E F G A B", "E F# G# A B C# D#", "Bb C D Eb F G A"},
        {"Natural Minor", {0, 2, 3, 5, 7, 8, 10}, "C D Eb F G Ab Bb", "E F# G A B C D", "Bb C Db Eb F Gb Ab"},
        {"Harmonic Minor Scale", {0, 2, 3, 5, 7, 8, 11}, "C D Eb F G Ab B", "E F# G A B C D#", "Bb C Db Eb F Gb A"},
        {"Melodic Minor Scale", {0, 2, 3, 5, 7, 9, 11}, "C D Eb F G A B", "E F# G A B C# D#", "Bb C Db Eb F G A"},
        {"Pentatonic Major Scale", {0, 2, 4, 7, 9}, "C D E G A", "E F# G# B C#", "Bb C D F G"},
        {"Pentatonic Minor Scale", {0, 3, 5, 7, 10}, "C Eb F G Bb", "E G A B D", "Bb Db Eb F Ab"},
        {"Blues Minor Scale", {0, 3, 5, 6, 7, 10}, "C Eb F Gb G Bb", "E G A Bb B D", "Bb Db Eb E F Ab"},
        {"Blues Major Scale", {0, 2, 3, 4, 7, 9}, "C D Eb E G A", "E F# G G# B C#", "Bb C Db D F G"},
        {"Ionian Mode", {0, 2, 4, 5, 7, 9, 11}, "C D E F G A B", "E F# G# A B C# D#", "Bb C D Eb F G A"},
        {"Dorian Mode", {0, 2, 3, 5, 7, 9, 10}, "C D Eb F G A Bb", "E F# G A B C# D", "Bb C Db Eb F G Ab"},
        {"Phrygian Mode", {0, 1, 3, 5, 7, 8, 10}, "C Db Eb F G Ab Bb", "E F G A B C D", "Bb Cb Db Eb F Gb Ab"},
        {"Lydian Mode", {0, 2, 4, 6, 7, 9, 11}, "C D E F# G A B", "E F# G# A# B C# D#", "Bb C D E F G A"},
        {"Mixolydian Mode", {0, 2, 4, 5, 7, 9, 10}, "C D E F G A Bb", "E F# G# A B C# D", "Bb C D Eb F G Ab"},
        {"Aeolian Mode", {0, 2, 3, 5, 7, 8, 10}, "C D Eb F G Ab Bb", "E F# G A B C D", "Bb C Db Eb F Gb Ab"},
        // Bb Locrian needs Cb and Fb; A# Locrian, the seventh mode of B major, needs fewer accidentals.
        {"Locrian Mode", {0, 1, 3, 5, 6, 8, 10}, "C Db Eb F Gb Ab Bb", "E F G A Bb C D", "A# B C# D# E F# G#"},
        {"Whole Tone Scale", {0, 2, 4, 6, 8, 10}, "C D E F# G# Bb", "E F# G# A# C D", "Bb C D E F# Ab"},
        {"Neapolitan Minor Scale", {0, 1, 3, 5, 7, 8, 11}, "C Db Eb F G Ab B", "E F G A B C D#", "Bb Cb Db Eb F Gb A"},
        {"Neapolitan Major Scale", {0, 1, 3, 5, 7, 9, 11}, "C Db Eb F G A B", "E F G A B C# D#", "Bb Cb Db Eb F G A"},
        {"Phrygian Major Mode", {0, 1, 4, 5, 7, 8, 10}, "C Db E F G Ab Bb", "E F G# A B C D", "Bb Cb D Eb F Gb Ab"},
        {"Hungarian Minor Scale", {0, 2, 3, 6, 7, 8, 11}, "C D Eb F# G Ab B", "E F# G A# B C D#", "Bb C Db E F Gb A"},
        {"Jazz Minor Mode", {0, 2, 3, 5, 7, 9, 11}, "C D Eb F G A B", "E F# G A B C# D#", "Bb C Db Eb F G A"},
        // The altered scale on Bb would need a double flat for its fourth note; on A# it needs none.
        {"Superlocrian Minor Mode", {0, 1, 3, 4, 6, 8, 10}, "C Db Eb Fb Gb Ab Bb", "E F G Ab Bb C D",
         "A# B C# D E F# G#"},
        {"Lydian Flat 7 Minor Mode", {0, 2, 4, 6, 7, 9, 10}, "C D E F# G A Bb", "E F# G# A# B C# D", "Bb C D E F G Ab"},
        {"Dorian b2 Minor Mode", {0, 1, 3, 5, 7, 9, 10}, "C Db Eb F G A Bb", "E F G A B C# D", "Bb Cb Db Eb F G Ab"},
        {"Be-Bop Scale", {0, 2, 4, 5, 7, 9, 10, 11}, "C D E F G A Bb B", "E F# G# A B C# D D#", "Bb C D Eb F G Ab A"},
    };
    const scaleLibrary::Library library = scaleLibrary::parseScalesText(scaleLibrary::builtInText());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto entry = std::find_if(library.begin(), library.end(),
                                        [&](const auto& scale) { return scale.name == QLatin1String(c.name); });
        // The assertion leaves the test before a missing entry could be dereferenced below, so the
        // rows after it are not checked either.
        ASSERT_NE(entry, library.end());
        EXPECT_EQ(entry->degrees, c.degrees);
        // The same degrees are spelled on pitch classes 0, 4 and 10. Only the number is passed in,
        // so the speller itself chooses between Bb and A# for 10.
        EXPECT_EQ(spelling::spellScale(0, c.degrees), split(c.onC));
        EXPECT_EQ(spelling::spellScale(4, c.degrees), split(c.onE));
        EXPECT_EQ(spelling::spellScale(10, c.degrees), split(c.onBFlat));
    }
}

TEST(NoteSpelling, RootsByTheirUsualNamesAndNotesOnALetter)
{
    // Twelve entries in pitch class order from C. Pitch class 1 is the one shown under two names.
    EXPECT_EQ(spelling::rootNames(), split("C C#/Db D Eb E F F# G Ab A Bb B"));
    // G# minor takes five sharps, where Ab minor would take seven flats.
    EXPECT_EQ(spelling::spellScale(8, {0, 2, 3, 5, 7, 8, 10}), split("G# A# B C# D# E F#")) << "G# minor, not Ab minor";
    // Db major takes five flats, where C# major would take seven sharps.
    EXPECT_EQ(spelling::spellScale(1, {0, 2, 4, 5, 7, 9, 11}), split("Db Eb F Gb Ab Bb C")) << "Db major, not C# major";
    // F# major and Gb major both need six accidentals, so counting them cannot decide and the
    // sharp spelling is expected.
    EXPECT_EQ(spelling::spellScale(6, {0, 2, 4, 5, 7, 9, 11}), split("F# G# A# B C# D# E#")) << "F# on a tie";
    // The second argument counts letters from C as 0. Letter 6 is B, pitch class 11, so 10 lies
    // one semitone below it and reads Bb; in the next line letter 2 is E, pitch class 4, and 5
    // reads E#. A pitch further than one semitone from its letter gets no name.
    EXPECT_EQ(spelling::onLetter(10, 6), "Bb");
    EXPECT_EQ(spelling::onLetter(5, 2), "E#");
    EXPECT_EQ(spelling::onLetter(2, 0), "") << "D is two steps above C";
}

// Tunings as guitarists name them, string 1 first, written out from each tuning's usual name.
TEST(NoteSpelling, TuningsAreNamedInTheSharpsOrFlatsTheyAreKnownBy)
{
    // Pitches are MIDI note numbers. One pitch can need different names: 54 is Gb in the E flat
    // tuning and F# in open D, so the speller has to look at the tuning as a whole.
    const struct {
        const char* name;
        std::vector<int> pitches;
        const char* names;
    } cases[] = {
        {"standard", {64, 59, 55, 50, 45, 40}, "E B G D A E"},
        {"E flat", {63, 58, 54, 49, 44, 39}, "Eb Bb Gb Db Ab Eb"},
        {"drop D flat", {63, 58, 54, 49, 44, 37}, "Eb Bb Gb Db Ab Db"},
        {"C standard", {62, 57, 53, 48, 43, 36}, "D A F C G C"},
        {"B flat standard", {60, 55, 51, 46, 41, 34}, "C G Eb Bb F Bb"},
        {"open D", {62, 57, 54, 50, 45, 38}, "D A F# D A D"},
        {"open E", {64, 59, 56, 52, 47, 40}, "E B G# E B E"},
        {"C sharp standard", {61, 56, 52, 47, 42, 37}, "C# G# E B F# C#"},
        {"bass in E flat", {51, 46, 41, 36}, "Eb Bb F C"},
        {"no strings", {}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spelling::tuningNames(c.pitches).join(u' '), QLatin1String(c.names)) << c.name;
}
