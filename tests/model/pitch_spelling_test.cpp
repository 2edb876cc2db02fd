// Spelling of pitches in keys and key-signature alterations.
#include "model/pitch_spelling.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace tesk::engraving {
namespace {

// Letters count the natural notes upward from C. step() adds them to an octave, and the semitone
// tables and keyAccidental() use them as index or argument, so the numbering can't change in one
// place alone.
constexpr int C = 0, D = 1, E = 2, F = 3, G = 4, A = 5, B = 6;

// A step is a place on the staff without its accidental. Octaves start at C, and C4 is step 28,
// sounding 60. Places below C0 are negative: the lowest pitch, 0, is written at step -7.
int step(int octave, int letter) { return 7 * octave + letter; }

TEST(PitchSpelling, ChoosesLettersAsTheKeyAndPreferenceAsk)
{
    struct Case {
        const char* name;
        int pitch;
        int key;
        bool swap;
        Spelling expected;
    };
    // The octave follows the letter and not the sound. Pitch 60 as B#3 is step 27, because 12 * (3
    // + 1) + 11 + 1 = 60, while pitch 71 as Cb5 is step 35, because 12 * (5 + 1) + 0 - 1 = 71.
    const Case cases[] = {
        {"C4 in C", 60, 0, false, {step(4, C), 0}},
        {"C#4 in C", 61, 0, false, {step(4, C), 1}},
        {"swapped: Db4 in C", 61, 0, true, {step(4, D), -1}},
        {"Bb4 in F", 70, -1, false, {step(4, B), -1}},
        {"swapped: A#4 in F", 70, -1, true, {step(4, A), 1}},
        {"swapped: Db5 in D major, against the key's C#", 73, 2, true, {step(5, D), -1}},
        {"swapped: G#4 in Bb major, against the key's Ab", 68, -2, true, {step(4, G), 1}},
        {"swapped: F#4 in G major becomes Gb", 66, 1, true, {step(4, G), -1}},
        {"swapped: a plain E stays E", 64, 0, true, {step(4, E), 0}},
        {"F natural in G", 65, 1, false, {step(4, F), 0}},
        {"F# in G", 66, 1, false, {step(4, F), 1}},
        {"B#3 in C# major", 60, 7, false, {step(3, B), 1}},
        {"Cb5 in Cb major", 71, -7, false, {step(5, C), -1}},
        {"E#4 in C# major", 65, 7, false, {step(4, E), 1}},
        {"Fb4 in Cb major", 64, -7, false, {step(4, F), -1}},
        {"Eb4 in Bb major", 63, -2, false, {step(4, E), -1}},
        {"D#4 in E major", 63, 4, false, {step(4, D), 1}},
        {"lowest pitch", 0, 0, false, {step(-1, C), 0}},
        {"highest pitch", 127, 0, false, {step(9, G), 0}},
        {"G#9 above the table", 128, 0, false, {step(9, G), 1}},
        {"Ab in Eb", 68, -3, false, {step(4, A), -1}},
        {"Cb5 in Gb major needs no natural sign", 71, -6, false, {step(5, C), -1}},
        {"B4 in Db major is written with a natural", 71, -5, false, {step(4, B), 0}},
    };
    // Both functions are held to the same literal answers, so a mistake they shared would still
    // show here, which the comparison between them in the next test can't reveal.
    for (const Case& c : cases) {
        EXPECT_EQ(spell(c.pitch, c.key, c.swap), c.expected) << c.name;
        EXPECT_EQ(computeSpelling(c.pitch, c.key, c.swap), c.expected) << c.name;
    }
}

TEST(PitchSpelling, TableAgreesWithTheComputationForEveryKeyPitchAndPreference)
{
    // buildSpellingTable() gets a bare pointer, so the vector must have its full size beforehand.
    std::vector<Spelling> table(spellingTableSize);
    buildSpellingTable(table.data());
    for (int key = -7; key <= 7; ++key)
        for (int pitch = 0; pitch < 128; ++pitch)
            for (int flag = 0; flag < 2; ++flag) {
                const Spelling expected = computeSpelling(pitch, key, flag != 0);
                // The key is shifted from -7..7 to 0..14, then come 128 pitches per key and two
                // flags per pitch. Key 0, pitch 61, swapped lies at ((0 + 7) * 128 + 61) * 2 + 1 =
                // 1915. A changed table layout must change this formula too.
                ASSERT_EQ(table[static_cast<std::size_t>(((key + 7) * 128 + pitch) * 2 + flag)], expected);
                ASSERT_EQ(spell(pitch, key, flag != 0), expected);
            }
}

TEST(PitchSpelling, EverySpellingSoundsItsPitchWithAtMostOneAccidental)
{
    constexpr int semitones[] = {0, 2, 4, 5, 7, 9, 11};
    for (int key = -7; key <= 7; ++key)
        for (int pitch = 0; pitch < 128; ++pitch)
            for (bool swap : {false, true}) {
                const Spelling s = spell(pitch, key, swap);
                // Integer division rounds toward zero, so negative steps are lowered by 6 first to
                // round down. Step -1 then gives octave -1 and letter 6; plain division would give
                // octave 0 and letter -1, an index outside the semitone table.
                const int octave = s.step >= 0 ? s.step / 7 : (s.step - 6) / 7;
                const int letter = s.step - 7 * octave;
                ASSERT_LE(std::abs(s.alteration), 1);
                // Reverses the spelling into sound: step 27 with a sharp is octave 3, letter 6, so
                // 12 * 4 + 11 + 1 = 60.
                ASSERT_EQ(12 * (octave + 1) + semitones[letter] + s.alteration, pitch)
                    << "pitch " << pitch << " key " << key;
            }
}

TEST(PitchSpelling, NaturalPitchesOfTheKeyNeedNoAccidental)
{
    // The seven pitches of each major scale are spelled exactly as its key signature alters them.
    constexpr int semitones[] = {0, 2, 4, 5, 7, 9, 11};
    for (int key = -7; key <= 7; ++key)
        for (int letter = 0; letter < 7; ++letter) {
            // In G major the letter F gives 60 + 5 + 1 = 66, which must come back with a sharp.
            // The sum may leave the octave: C in Cb major is 59 and B in C# major is 72.
            const int pitch = 60 + semitones[letter] + keyAccidental(letter, key);
            const Spelling s = spell(pitch, key, false);
            EXPECT_EQ(s.alteration, keyAccidental(letter, key)) << "key " << key << " letter " << letter;
        }
}

TEST(PitchSpelling, KeySignatureAltersLettersInTheOrderOfSharpsAndFlats)
{
    struct Case {
        int key;
        std::vector<int> altered;
    };
    const Case cases[] = {
        {0, {}}, {1, {F}}, {2, {F, C}}, {7, {F, C, G, D, A, E, B}}, {-1, {B}}, {-3, {B, E, A}},
        {-7, {B, E, A, D, G, C, F}},
    };
    for (const Case& c : cases)
        for (int letter = 0; letter < 7; ++letter) {
            // Letters missing from the list must stay unaltered, so each case checks seven
            // letters: in key 2, F and C give 1 and the other five give 0.
            const bool altered = std::find(c.altered.begin(), c.altered.end(), letter) != c.altered.end();
            EXPECT_EQ(keyAccidental(letter, c.key), altered ? (c.key > 0 ? 1 : -1) : 0)
                << "key " << c.key << " letter " << letter;
        }
}

TEST(PitchSpelling, TheHeldFlagDrawsTheWrittenLetterWhereTheFlagCanReachIt)
{
    // The first three values describe the sound and how it was written, and swap is the flag the
    // note already carries. held is the flag expected back, the one that draws the intended letter
    // in this key. Where the written letter doesn't sound the concert pitch, or no flag can draw
    // it, the note's own flag is expected.
    struct Case {
        const char* name;
        int concert;
        WrittenPitch written;
        int key;
        bool swap;
        bool held;
    };
    const Case cases[] = {
        {"Db4 in D major, where the key says C#", 61, {step(4, D), -1}, 2, false, true},
        {"C#4 in D major, the key's own", 61, {step(4, C), 1}, 2, false, false},
        {"A#3 in F major, where the key says Bb", 58, {step(3, A), 1}, -1, false, true},
        {"Bb3 in F major, the key's own", 58, {step(3, B), -1}, -1, false, false},
        {"F4 natural in C# major, where the key says E#", 65, {step(4, F), 0}, 7, false, true},
        {"F4 natural in D major", 65, {step(4, F), 0}, 2, false, false},
        {"a swapped Db4 in D major is drawn C#, the key's own", 61, {step(4, D), -1}, 2, true, false},
        {"F double sharp 3: no flag reaches it", 55, {step(3, F), 2}, 0, false, false},
        {"swapped F double sharp 3 is drawn G, which the flag still gives", 55, {step(3, F), 2}, 0, true, true},
        {"Fb4 in F major: no flag reaches it", 64, {step(4, F), -1}, -1, false, false},
        {"the fret moved off the written Db4", 62, {step(4, D), -1}, 2, false, false},
        {"the fret moved off it, a swapped note stays swapped", 62, {step(4, D), -1}, 2, true, true},
    };
    for (const Case& c : cases) {
        Note note;
        note.writtenPitch = c.written;
        note.swapAccidentals = c.swap;
        EXPECT_EQ(heldSwapAccidentals(note, c.concert, c.key), c.held) << c.name;
    }
    // No written pitch is set here, so the flag must come back true, although the swapped Db4 case
    // above, with the same pitch and key, expects false.
    Note plain;
    plain.swapAccidentals = true;
    EXPECT_TRUE(heldSwapAccidentals(plain, 61, 2)) << "a note without a written letter keeps its flag";
}

}
}
