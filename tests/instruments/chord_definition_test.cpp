/*
 * Checks chord interval tables, pitch class masks, JSON records and automatic fingering against
 * literal expected values. Definition carries a chord's codes: toneIntervals turns them into seven
 * intervals, pitchClassMask folds those onto the root, and toJson writes them into an existing
 * record. Fingering tests take the other route, through diagram, which starts from a blank record,
 * sets the frets and lets autoFingering fill in the rest. Frets and fingerings list string 1
 * first, where fret 0 is open and -1 is unplayed. No state passes from one test to the next.
 */
#include "instruments/chord_definition.h"

#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::chords;

namespace {

// Covers the fields the interval table varies; tests set root, bass, omissions and altered fifths
// or ninths on the returned value, and the rest keep their defaults.
Definition chord(int type, int extension = 0, bool add = false, int tonality = 0)
{
    Definition d;
    d.type = type;
    d.extension = extension;
    d.add = add;
    d.tonality = tonality;
    return d;
}

std::vector<int> fingeringValues(const Json& chord)
{
    std::vector<int> values;
    for (const Json& fingering : chord["fingerings"])
        values.push_back(fingering["value"].get<int>());
    return values;
}

// The string count sizes the blank record, and the frets must be in place before autoFingering,
// which works on the record itself.
Json diagram(std::vector<int> strings)
{
    Json chord = blankChord(int(strings.size()));
    chord["strings"] = strings;
    autoFingering(chord);
    return chord;
}

}

TEST(ChordDefinition, ToneIntervalsFollowTypeExtensionAndAlterations)
{
    // Slots run root, third, fifth, seventh, ninth, eleventh, thirteenth, in semitones within one
    // octave, with -1 for an absent tone. Extension 3 fills every slot up to the thirteenth, here
    // lowered to 8 by tonality 1; with add set, only the thirteenth joins the triad, and slots 3
    // to 5 stay -1.
    struct Case {
        const char* name;
        Definition definition;
        std::array<int, 7> tones;
    } cases[] = {
        {"major triad", chord(0), {0, 4, 7, -1, -1, -1, -1}},
        {"power chord with a ninth gains the minor seventh", chord(14, 1), {0, -1, 7, 10, 2, -1, -1}},
        {"flat thirteenth", chord(0, 3, false, 1), {0, 4, 7, 10, 2, 5, 8}},
        {"added flat thirteenth", chord(0, 3, true, 1), {0, 4, 7, -1, -1, -1, 8}},
        {"diminished", chord(12), {0, 3, 6, 9, -1, -1, -1}},
        {"code outside the table is major", chord(15), {0, 4, 7, -1, -1, -1, -1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toneIntervals(c.definition), c.tones) << c.name;

    // An altered fifth moves from the chord type's own fifth, not from the perfect one: diminished
    // goes from 6 down to 5, augmented from 8 up to 9.
    Definition flatFifthDiminished = chord(12);
    flatFifthDiminished.fifth = 1;
    EXPECT_EQ(toneIntervals(flatFifthDiminished)[2], 5);
    Definition sharpFifthAugmented = chord(13);
    sharpFifthAugmented.fifth = 2;
    EXPECT_EQ(toneIntervals(sharpFifthAugmented)[2], 9);
    // An altered ninth sounds even though the chord has no extension, so it has to reach the mask
    // as well.
    Definition sharpNinth = chord(0);
    sharpNinth.ninth = 2;
    EXPECT_EQ(toneIntervals(sharpNinth)[4], 3);
    EXPECT_TRUE(pitchClassMask(sharpNinth) & (1u << 3));
    // A code outside the known alterations still adds the ninth, but unaltered, at 2.
    sharpNinth.ninth = 5;
    EXPECT_EQ(toneIntervals(sharpNinth)[4], 2);
}

TEST(ChordDefinition, PitchClassMaskSkipsOmittedTonesAndTransposesByRoot)
{
    Definition d = chord(1);
    d.root = 7;
    // With root 7 the intervals 0, 4, 7 and 10 give 7, 11, 14 and 17, which wrap at 12 to 7, 11, 2
    // and 5. Omitting tone 2, the fifth, then clears bit 2.
    EXPECT_EQ(pitchClassMask(d), (1u << 7) | (1u << 11) | (1u << 2) | (1u << 5));
    d.omissions[2] = true;
    EXPECT_EQ(pitchClassMask(d), (1u << 7) | (1u << 11) | (1u << 5));
}

TEST(ChordDefinition, PitchClassesNameNaturalsAndAccidentals)
{
    EXPECT_EQ(pitchClass(-1, false),
              (Json{{"$type", "PitchClass"}, {"value", 11}, {"just", 11}, {"accidental", 0}, {"intonation", "flat"}}));
    // The same black key is spelled from either side: 0 raised by 1 or 2 lowered by 1, so just
    // plus accidental gives back the value.
    EXPECT_EQ(pitchClass(1, true)["just"], 0);
    EXPECT_EQ(pitchClass(1, true)["accidental"], 1);
    EXPECT_EQ(pitchClass(1, false)["just"], 2);
    EXPECT_EQ(pitchClass(1, false)["accidental"], -1);
}

TEST(ChordDefinition, BlankChordHasOneUnplayedEntryPerStringAndSevenFingerings)
{
    const Json chord = blankChord(4);
    EXPECT_EQ(chord["$type"], "Chord");
    EXPECT_EQ(chord["length"], 4);
    EXPECT_EQ(chord["strings"], Json::array({-1, -1, -1, -1}));
    EXPECT_EQ(chord["firstFret"], 1);
    EXPECT_EQ(chord["name"], "C");
    EXPECT_EQ(chord["show"], true);
    // Fingerings have seven entries whatever the string count, and -2 means no finger is assigned.
    EXPECT_EQ(fingeringValues(chord), std::vector<int>(7, -2));
    EXPECT_EQ(chord["omissions"].size(), 7u);
    EXPECT_EQ(chord["type"], (Json{{"$enum", "ChordType"}, {"value", 0}}));
    EXPECT_EQ(chord["ninth"], (Json{{"$enum", "ChordAlteration"}, {"value", 0}}));
    EXPECT_EQ(chord["root"], pitchClass(0, true));
}

TEST(ChordDefinition, ToJsonWritesCodesAndMarksAbsentTonesOmitted)
{
    Json written = blankChord(6);
    // Frets are filled in beforehand to show that toJson leaves them untouched.
    written["strings"] = Json::array({0, 1, 0, 2, 3, -1});
    Definition d = chord(4);
    d.root = 9;
    d.bass = 4;
    d.sharp = false;
    d.omissions[0] = true;
    toJson(written, d);
    EXPECT_EQ(written["type"]["value"], 4);
    EXPECT_EQ(written["root"], pitchClass(9, false));
    EXPECT_EQ(written["bass"], pitchClass(4, false));
    EXPECT_EQ(written["sharp"], false);
    // Entry 0 is true because the definition omits the root; entries 3 to 6 are true because this
    // chord type has no such tones.
    EXPECT_EQ(written["omissions"], Json::array({true, false, false, true, true, true, true}));
    EXPECT_EQ(written["strings"], Json::array({0, 1, 0, 2, 3, -1}));
}

TEST(ChordDefinition, AutoFingeringRanksFretsAndFindsBarres)
{
    const Json open = diagram({0, 1, 0, 2, 3, -1});
    EXPECT_EQ(open["firstFret"], 1);
    // Entries line up with the strings. Frets 1, 2 and 3 take fingers 1, 2 and 3, while the open
    // string, the unplayed one and the entry beyond the sixth string stay at -2.
    EXPECT_EQ(fingeringValues(open), (std::vector<int>{-2, 1, -2, 2, 3, -2, -2}));
    EXPECT_TRUE(open["barres"].empty());

    // The A minor barre: the ring finger on the A string, the little finger on the D string.
    const Json barre = diagram({5, 5, 5, 7, 7, 5});
    EXPECT_EQ(barre["firstFret"], 5);
    EXPECT_EQ(fingeringValues(barre), (std::vector<int>{1, 1, 1, 4, 3, 1, -2}));
    // Barre ends are string numbers counted from 1, and start is the higher number.
    EXPECT_EQ(barre["barres"], Json::array({Json{{"$type", "Barre"}, {"fret", 5}, {"start", 6}, {"end", 1}}}));

    // A shape reaching only fret 3 is still drawn from the nut, while a lone fret 4 moves the
    // diagram up to start there. With nothing played it falls back to 1.
    EXPECT_EQ(diagram({3, 3, -1, -1, -1, -1})["firstFret"], 1);
    EXPECT_EQ(diagram({4, -1, -1, -1, -1, -1})["firstFret"], 4);
    EXPECT_EQ(diagram({-1, -1, -1, -1, -1, -1})["firstFret"], 1);
}

TEST(ChordDefinition, NoMoreThanFiveBarres)
{
    // Each fret appears twice, seven strings apart. Only the two strings at fret 1 have no lower
    // fret between them; a finger laid across the pair at fret 2 would also cover a string stopped
    // at fret 1.
    const Json chord = diagram({1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(chord["barres"].size(), 1u);
    // Frets 4 to 9 would each make a barre; the sixth is never added.
    const Json many = diagram({9, 9, 8, 8, 7, 7, 6, 6, 5, 5, 4, 4});
    EXPECT_EQ(many["barres"].size(), 5u);
}

TEST(ChordDefinition, AutoFingeringGivesEachFingerOneFretInFretOrder)
{
    // The shape name reads in the opposite direction to frets, so 320003 is listed as 3, 0, 0, 0,
    // 2, 3.
    struct Case {
        const char* shape;      // low E string first
        std::vector<int> frets; // string 1 first
        std::vector<int> fingers;
        Json barres;
    };
    // The fingerings chord books give these shapes.
    const Case cases[] = {
        {"320003 G", {3, 0, 0, 0, 2, 3}, {3, -2, -2, -2, 1, 2, -2}, Json::array()},
        {"x32010 C", {0, 1, 0, 2, 3, -1}, {-2, 1, -2, 2, 3, -2, -2}, Json::array()},
        {"xx0232 D", {2, 3, 2, 0, -1, -1}, {2, 3, 1, -2, -2, -2, -2}, Json::array()},
        {"x02220 A", {0, 2, 2, 2, 0, -1}, {-2, 3, 2, 1, -2, -2, -2}, Json::array()},
        {"022100 E", {0, 0, 1, 2, 2, 0}, {-2, -2, 1, 3, 2, -2, -2}, Json::array()},
        {"x02210 Am", {0, 1, 2, 2, 0, -1}, {-2, 1, 3, 2, -2, -2, -2}, Json::array()},
        {"xx0231 Dm", {1, 3, 2, 0, -1, -1}, {1, 3, 2, -2, -2, -2, -2}, Json::array()},
        {"320001 G7", {1, 0, 0, 0, 2, 3}, {1, -2, -2, -2, 2, 3, -2}, Json::array()},
        {"x32310 C7", {0, 1, 3, 2, 3, -1}, {-2, 1, 4, 2, 3, -2, -2}, Json::array()},
        {"x21202 B7", {2, 0, 2, 1, 2, -1}, {4, -2, 3, 1, 2, -2, -2}, Json::array()},
        {"133211 F", {1, 1, 2, 3, 3, 1}, {1, 1, 2, 4, 3, 1, -2},
         Json::array({Json{{"$type", "Barre"}, {"fret", 1}, {"start", 6}, {"end", 1}}})},
        {"355433 G barre", {3, 3, 4, 5, 5, 3}, {1, 1, 2, 4, 3, 1, -2},
         Json::array({Json{{"$type", "Barre"}, {"fret", 3}, {"start", 6}, {"end", 1}}})},
        {"x24432 Bm", {2, 3, 4, 4, 2, -1}, {1, 2, 4, 3, 1, -2, -2},
         Json::array({Json{{"$type", "Barre"}, {"fret", 2}, {"start", 5}, {"end", 1}}})},
        {"x57775 D", {5, 7, 7, 7, 5, -1}, {1, 4, 3, 2, 1, -2, -2},
         Json::array({Json{{"$type", "Barre"}, {"fret", 5}, {"start", 5}, {"end", 1}}})},
    };
    // Strings sharing a fret take fingers from the higher-numbered string down: in x57775 strings
    // 4, 3 and 2 get 2, 3 and 4. The shapes expecting a barre have five or six fretted strings,
    // more than four fingers can hold singly; B7 with four has none.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        const Json chord = diagram(c.frets);
        EXPECT_EQ(fingeringValues(chord), c.fingers);
        EXPECT_EQ(chord["barres"], c.barres);
    }
}
