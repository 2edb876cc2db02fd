/*
 * Builds short scores note by note and compares the chord found in them with names written by
 * hand. recognizeChord judges the notes of a tick or range alone, while detectChord also takes the
 * surrounding beats into account; one test asks both about the same tick to show the difference.
 * Names that go through nameOf are written with sharps, so the tests about spelling call
 * chordLabelText instead. Tests that give raw pitches call flatTuning on the track first, and
 * those that give frets rely on the track's tuning.
 */
#include "chords/chord_naming.h"
#include "chords/chord_recognition.h"
#include "tests/chords/chord_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace tesk;
using tesk::testing::ChordFixture;

namespace {

// The first bar starts here and lasts 3840 ticks, so a quarter is 960 ticks and the second bar
// starts at 4800.
constexpr std::int64_t firstBar = 960;

// Forcing sharps makes the expected names independent of the key and of how the notes were
// written: a B flat root reads A#. A slash bass may still be written flat, as in C7/Bb. A missing
// chord becomes a word, so it can be compared like a name.
QString nameOf(const std::optional<chords::Definition>& chord)
{
    if (!chord)
        return QStringLiteral("none");
    chords::Definition d = *chord;
    d.sharp = true;
    return chordUi::chordName(d);
}

// Start and end are the same tick and the range flag is off, so the answer is the chord at that
// moment, including what detectChord draws from nearby beats.
QString detectedAt(const Score& score, std::int64_t tick)
{
    return nameOf(chords::detectChord(score, tick, tick, false));
}

struct Spelling {
    const char* suffix;
    int type;
    std::vector<int> intervals;
};

// The first interval is 0, so the root is also the lowest note played. That matters for dim and
// aug: 0, 3, 6, 9 and 0, 4, 8 give the same notes from several roots, and only the bass settles
// which one is meant.
const Spelling textbook[] = {
    {"maj", 0, {0, 4, 7}},      {"min", 4, {0, 3, 7}},      {"7", 1, {0, 4, 7, 10}},  {"min7", 5, {0, 3, 7, 10}},
    {"maj7", 2, {0, 4, 7, 11}}, {"minMaj7", 6, {0, 3, 7, 11}}, {"dim", 12, {0, 3, 6, 9}}, {"aug", 13, {0, 4, 8}},
    {"sus4", 9, {0, 5, 7}},     {"5", 14, {0, 7}},
};

}

TEST(ChordRecognition, TextbookSpellingsInEveryRootAndRegister)
{
    const std::pair<const char*, int> registers[] = {{"low", 40}, {"middle", 52}, {"high", 64}};
    for (const bool split : {false, true}) {
        for (const Spelling& spelling : textbook) {
            for (const auto& [registerName, base] : registers) {
                for (int root = 0; root < 12; ++root) {
                    ChordFixture fixture(2, 1);
                    fixture.flatTuning(0, 28).flatTuning(1, 28);
                    // Lifts the base to the nearest pitch at or above it that has the wanted root.
                    // In C++ the remainder of a negative number is negative or zero, hence the
                    // added 12: for base 40 and root 0, -40 % 12 is -4, plus 12 is 8, and the bass
                    // becomes 48, a C.
                    const int bass = base + ((root - base) % 12 + 12) % 12;
                    std::vector<int> pitches;
                    for (const int interval : spelling.intervals)
                        pitches.push_back(bass + interval);
                    if (split) {
                        // The lower tones on one track, the upper ones on another, sounding together.
                        const std::size_t half = (pitches.size() + 1) / 2;
                        // The half is rounded up, so three tones split into two and one, and a
                        // power chord into one and one. Neither track is left without a note, and
                        // no single beat then holds the full chord.
                        fixture.pitches(0, 0, 0, 1, {pitches.begin(), pitches.begin() + long(half)});
                        fixture.pitches(1, 0, 0, 1, {pitches.begin() + long(half), pitches.end()});
                    } else {
                        fixture.pitches(0, 0, 0, 1, pitches);
                    }
                    const Score score = fixture.build();
                    const auto chord = chords::recognizeChord(score, firstBar, firstBar, false);
                    const std::string where = std::string(spelling.suffix) + " on " + std::to_string(root) + ", "
                        + registerName + (split ? ", split over two tracks" : ", one beat");
                    ASSERT_TRUE(chord.has_value()) << where;
                    EXPECT_EQ(chord->root, root) << where;
                    EXPECT_EQ(chord->type, spelling.type) << where;
                    EXPECT_EQ(chord->bass, root) << where;
                }
            }
        }
    }
}

TEST(ChordRecognition, OpenShapesAndInversionsNameTheirChord)
{
    struct Case {
        const char* shape;
        // String 1 comes first, so the last entry is the low E string. It can decide the
        // inversion: C with -1 there has C as its lowest note, and with 0 the open E sounds below
        // it and the name becomes Cmaj/E.
        std::vector<int> frets;
        const char* expected;
    };
    const Case cases[] = {
        {"C", {0, 1, 0, 2, 3, -1}, "Cmaj"},    {"G", {3, 0, 0, 0, 2, 3}, "Gmaj"},
        {"D", {2, 3, 2, 0, -1, -1}, "Dmaj"},   {"A", {0, 2, 2, 2, 0, -1}, "Amaj"},
        {"E", {0, 0, 1, 2, 2, 0}, "Emaj"},     {"Am", {0, 1, 2, 2, 0, -1}, "Amin"},
        {"Em", {0, 0, 0, 2, 2, 0}, "Emin"},    {"Dm", {1, 3, 2, 0, -1, -1}, "Dmin"},
        {"G7", {1, 0, 0, 0, 2, 3}, "G7"},      {"E7", {0, 0, 1, 0, 2, 0}, "E7"},
        {"A7", {0, 2, 0, 2, 0, -1}, "A7"},     {"C/E", {0, 1, 0, 2, 3, 0}, "Cmaj/E"},
        {"G/B", {3, 0, 0, 0, 2, -1}, "Gmaj/B"},  {"D/F#", {2, 3, 2, 0, -1, 2}, "Dmaj/F#"},
        {"Am/C", {0, 1, 2, 2, 3, -1}, "Amin/C"},
    };
    for (const Case& c : cases) {
        ChordFixture fixture(1, 1);
        fixture.shape(0, 0, 0, 1, c.frets);
        const Score score = fixture.build();
        EXPECT_EQ(detectedAt(score, firstBar), QString::fromLatin1(c.expected)) << c.shape;
    }
}

TEST(ChordRecognition, LookAheadDecidesTheThirdOfABareFifth)
{
    struct Case {
        const char* name;
        std::vector<int> next; // pitches of the next onset in the bar, empty for none
        bool nextBar;          // the power chord is the bar's last beat and the third follows in the next bar
        const char* expected;
    };
    // 48 and 55 are C and G, so 64 and 63 supply the major or minor third. The chord stays a bare
    // C5 when both thirds appear, when the third lies beyond the bar line, and when 38, a D below
    // the C, comes in as a new bass.
    const Case cases[] = {
        {"a major third follows", {64}, false, "Cmaj"},
        {"a minor third follows", {63}, false, "Cmin"},
        {"both thirds follow", {63, 64}, false, "C5"},
        {"nothing follows", {}, false, "C5"},
        {"the bar line comes first", {64}, true, "C5"},
        {"the bass moves away", {38, 64}, false, "C5"},
    };
    for (const Case& c : cases) {
        ChordFixture fixture(1, 2);
        fixture.flatTuning(0, 28);
        std::int64_t tick = firstBar;
        if (c.nextBar) {
            // A half and a quarter rest take 1920 and 960 ticks, so the power chord starts on the
            // fourth quarter, 2880 ticks into the bar, and the third falls on the next bar's first
            // tick.
            fixture.rest(0, 0, 0, 2);
            fixture.rest(0, 0, 0, 4);
            tick += 3 * 960;
        }
        fixture.pitches(0, 0, 0, 4, {48, 55});
        if (!c.next.empty())
            fixture.pitches(0, c.nextBar ? 1 : 0, 0, 4, c.next);
        const Score score = fixture.build();
        EXPECT_EQ(detectedAt(score, tick), QString::fromLatin1(c.expected)) << c.name;
    }
}

TEST(ChordRecognition, SusFourNeedsItsFourthWithRootOrFifthInOneBeat)
{
    ChordFixture together(1, 1);
    together.flatTuning(0, 28).pitches(0, 0, 0, 1, {48, 53, 55});
    EXPECT_EQ(nameOf(chords::recognizeChord(together.build(), firstBar, firstBar, false)), "Csus4");

    ChordFixture apart(2, 1);
    apart.flatTuning(0, 28).flatTuning(1, 28);
    apart.pitches(0, 0, 0, 1, {48, 55});
    // 65 brings in the F, so C, F and G all sound at this tick just as in the first fixture. They
    // are now spread over two beats on two tracks, which must rule out type 9, the sus4; what name
    // is chosen instead is left open.
    apart.pitches(1, 0, 0, 1, {65});
    const auto chord = chords::recognizeChord(apart.build(), firstBar, firstBar, false);
    ASSERT_TRUE(chord.has_value());
    EXPECT_NE(chord->type, 9) << nameOf(chord).toStdString();
}

TEST(ChordRecognition, RangeSusFourAndSeventhsNeedAQuarterOfTheRange)
{
    // A whole bar of C and G; F sounds for a sixteenth only, then for a half.
    ChordFixture brief2(2, 1);
    brief2.flatTuning(0, 28).flatTuning(1, 28);
    brief2.pitches(0, 0, 0, 1, {48, 55});
    brief2.pitches(1, 0, 0, 16, {65});
    // The range ends on the bar's last tick, 960 + 3839 = 4799. A sixteenth is 240 of its 3840
    // ticks, below the quarter share of 960, so the F is too short to make a sus4.
    EXPECT_NE(nameOf(chords::recognizeChord(brief2.build(), firstBar, firstBar + 3839, true)), "Csus4");

    ChordFixture held(2, 1);
    held.flatTuning(0, 28).flatTuning(1, 28);
    held.pitches(0, 0, 0, 1, {48, 55});
    // A half note fills 1920 of the 3840 ticks and passes. The fourth is on another track than the
    // root and fifth, which rules out a sus4 at a single tick but not over a range.
    held.pitches(1, 0, 0, 2, {65});
    EXPECT_EQ(nameOf(chords::recognizeChord(held.build(), firstBar, firstBar + 3839, true)), "Csus4");

    ChordFixture seventh(2, 1);
    seventh.flatTuning(0, 28).flatTuning(1, 28);
    seventh.pitches(0, 0, 0, 1, {48, 52, 55});
    seventh.pitches(1, 0, 0, 16, {58});
    EXPECT_EQ(nameOf(chords::recognizeChord(seventh.build(), firstBar, firstBar + 3839, true)), "Cmaj");
    EXPECT_EQ(nameOf(chords::recognizeChord(seventh.build(), firstBar, firstBar, false)), "C7")
        << "at one tick the seventh only has to sound";

    ChordFixture zero(1, 1);
    zero.flatTuning(0, 28).pitches(0, 0, 0, 1, {48, 52, 55});
    EXPECT_EQ(nameOf(chords::recognizeChord(zero.build(), firstBar, firstBar, true)), "Cmaj")
        << "a range of no length still takes the beat starting there";
}

TEST(ChordRecognition, SingleNotesBareThirdsAndSilence)
{
    ChordFixture single(1, 1);
    single.flatTuning(0, 28).pitches(0, 0, 0, 1, {57});
    EXPECT_EQ(detectedAt(single.build(), firstBar), "none") << "a lone note is no chord";

    ChordFixture octaves(1, 1);
    octaves.flatTuning(0, 28).pitches(0, 0, 0, 1, {55, 67});
    EXPECT_EQ(detectedAt(octaves.build(), firstBar), "none") << "one pitch class in octaves is no chord";

    ChordFixture third(1, 1);
    third.flatTuning(0, 28).pitches(0, 0, 0, 1, {48, 52});
    EXPECT_EQ(detectedAt(third.build(), firstBar), "Cmaj (no5)")
        << "A minor is no candidate: A does not sound; nor does G";

    ChordFixture rest(1, 1);
    rest.rest(0, 0, 0, 1);
    EXPECT_EQ(detectedAt(rest.build(), firstBar), "none");
}

TEST(ChordRecognition, NotesThatDoNotSoundNeverCount)
{
    struct Case {
        const char* name;
        // Runs after the C major chord is in place and before the score is built. Pitches 61 and
        // 66 are C# and F#, and 130 and 135 would be B flat and E flat, all foreign to C major, so
        // counting them would no longer leave a plain triad.
        std::function<void(ChordFixture&)> addNoise;
    };
    const Case cases[] = {
        {"percussion track", [](ChordFixture& f) {
             f.score.percussion(1);
             f.pitches(1, 0, 0, 1, {61, 66});
         }},
        {"empty note", [](ChordFixture& f) {
             Json& beat = f.pitches(1, 0, 0, 1, {61, 66});
             for (Json& note : beat["notes"])
                 note["type"]["value"] = 0;
         }},
        {"pitch above 127", [](ChordFixture& f) { f.pitches(1, 0, 0, 1, {130, 135}); }},
        {"muted fret", [](ChordFixture& f) {
             Json& beat = f.pitches(1, 0, 0, 1, {61});
             beat["notes"][0]["value"] = -1;
         }},
    };
    for (const Case& c : cases) {
        ChordFixture fixture(2, 1);
        fixture.flatTuning(0, 28).flatTuning(1, 28);
        fixture.pitches(0, 0, 0, 1, {48, 52, 55});
        c.addNoise(fixture);
        EXPECT_EQ(detectedAt(fixture.build(), firstBar), "Cmaj") << c.name;
    }

    ChordFixture tied(1, 2);
    tied.flatTuning(0, 28);
    tied.pitches(0, 0, 0, 1, {48, 52, 55});
    // The second bar repeats the chord only as tied notes, type 2, so nothing is struck anew at
    // its first tick. Type 0 above marks notes that must be ignored, while these must count.
    Json& held = tied.pitches(0, 1, 0, 1, {48, 52, 55});
    for (Json& note : held["notes"])
        note["type"]["value"] = 2;
    EXPECT_EQ(detectedAt(tied.build(), firstBar + 3840), "Cmaj") << "tied notes sound";
}

TEST(ChordRecognition, HeldBassKeepsTheBarChordUnderAPassingMelodyNote)
{
    ChordFixture fixture(2, 2);
    fixture.flatTuning(0, 28).flatTuning(1, 28);
    fixture.pitches(0, 0, 0, 1, {43});
    fixture.pitches(1, 0, 0, 4, {59, 62, 67});
    // On the second quarter the melody has only E over the held G. Taken alone, those two notes
    // read as Emin/G without a fifth, so the Gmaj expected from detectChord can only come from the
    // beats around them.
    fixture.pitches(1, 0, 0, 4, {64});
    fixture.pitches(1, 0, 0, 2, {59, 62, 67});
    // The next bar starts with the melody note over the held bass: the previous bar's end is the reference.
    fixture.pitches(0, 1, 0, 1, {43});
    fixture.pitches(1, 1, 0, 1, {64});
    const Score score = fixture.build();
    EXPECT_EQ(detectedAt(score, firstBar), "Gmaj");
    EXPECT_EQ(nameOf(chords::recognizeChord(score, firstBar + 960, firstBar + 960, false)), "Emin/G (no5)")
        << "G and E alone, without B";
    EXPECT_EQ(detectedAt(score, firstBar + 960), "Gmaj");
    EXPECT_EQ(detectedAt(score, firstBar + 3840), "Gmaj");

    ChordFixture supported(2, 1);
    supported.flatTuning(0, 28).flatTuning(1, 28);
    supported.pitches(0, 0, 0, 1, {43});
    supported.pitches(1, 0, 0, 4, {59, 62, 67});
    // 71 is B, so together with the held G this beat has all of E minor: G, E and B. The second
    // new note is what separates this case from the passing E above.
    supported.pitches(1, 0, 0, 4, {64, 71});
    EXPECT_EQ(detectedAt(supported.build(), firstBar + 960), "Emin/G") << "E with its fifth is supported, over the held G";
}

TEST(ChordRecognition, LabelTransposesTheRootAndSpellsByTheUntransposedNotes)
{
    ChordFixture fixture(1, 1);
    fixture.flatTuning(0, 28).pitches(0, 0, 0, 1, {52, 56, 59});
    const Score score = fixture.build();
    EXPECT_EQ(chords::chordLabelText(score, firstBar, firstBar, false, -2, 0), "Dmaj");
    EXPECT_EQ(chords::chordLabelText(score, firstBar, firstBar, false, 0, 0), "Emaj");

    struct Case {
        const char* name;
        int key;
        const char* expected;
    };
    // 46, 50 and 53 sound B flat, D and F. A negative key value takes the flat name and a positive
    // one the sharp name; with 0 the label uses Bb, the more usual name for this root.
    const Case keys[] = {{"flat key", -2, "Bbmaj"}, {"sharp key", 4, "A#maj"}, {"no sharps or flats", 0, "Bbmaj"}};
    for (const Case& c : keys) {
        ChordFixture flats(1, 1);
        flats.score.header(0)["keySignature"]["value"] = Json::array({c.key, 0});
        flats.flatTuning(0, 28).pitches(0, 0, 0, 1, {46, 50, 53});
        EXPECT_EQ(chords::chordLabelText(flats.build(), firstBar, firstBar, false, 0, 0), c.expected) << c.name;
    }

    ChordFixture empty(1, 1);
    empty.rest(0, 0, 0, 1);
    EXPECT_EQ(chords::chordLabelText(empty.build(), firstBar, firstBar, false, 0, 0), "—");
}

namespace {

struct Shape {
    const char* shape;      // as a guitarist writes it, low E string first
    std::vector<int> frets; // string 1 (high E) first, -1 muted
    const char* standard;   // its name in standard tuning
    // Names in this table use sharps because nameOf forces them: C6 two semitones down is A#6, not
    // Bb6.
    const char* wholeStepDown;
    const char* capoTwo;    // standard tuning, capo at fret 2, the shape played from the capo
};

// Chord names written from the notes each shape sounds, by hand; the names use the name builder's way of writing
// them ("maj", "min", "/5-" for a flat fifth, "add9", a slash bass, " (no5)" where no fifth sounds).
const Shape shapes[] = {
    {"x2323x Bm7b5", {-1, 3, 2, 3, 2, -1}, "Bmin7/5-", "Amin7/5-", "C#min7/5-"},
    {"x2343x Bdim", {-1, 3, 4, 3, 2, -1}, "Bmin/5-", "Amin/5-", "C#min/5-"},
    {"xx0101 Ddim7", {1, 0, 1, 0, -1, -1}, "Ddim", "Cdim", "Edim"},
    {"xx0230 Dsus2", {0, 3, 2, 0, -1, -1}, "Dsus2", "Csus2", "Esus2"},
    {"x02200 Asus2", {0, 0, 2, 2, 0, -1}, "Asus2", "Gsus2", "Bsus2"},
    {"xx0233 Dsus4", {3, 3, 2, 0, -1, -1}, "Dsus4", "Csus4", "Esus4"},
    {"x02230 Asus4", {0, 3, 2, 2, 0, -1}, "Asus4", "Gsus4", "Bsus4"},
    {"x32213 C6", {3, 1, 2, 2, 3, -1}, "C6", "A#6", "D6"},
    {"320000 G6", {0, 0, 0, 0, 2, 3}, "G6", "F6", "A6"},
    {"x02212 Am6", {2, 1, 2, 2, 0, -1}, "Amin6", "Gmin6", "Bmin6"},
    {"xx0201 Dm6", {1, 0, 2, 0, -1, -1}, "Dmin6", "Cmin6", "Emin6"},
    {"x32030 Cadd9", {0, 3, 0, 2, 3, -1}, "Cmajadd9", "A#majadd9", "Dmajadd9"},
    {"x3233x C9, no G", {-1, 3, 3, 2, 3, -1}, "C9 (no5)", "A#9 (no5)", "D9 (no5)"},
    {"x05557 Am9", {7, 5, 5, 5, 0, -1}, "Amin9", "Gmin9", "Bmin9"},
    {"020200 E7sus4", {0, 0, 2, 0, 2, 0}, "E7sus4", "D7sus4", "F#7sus4"},
    {"x02030 A7sus4", {0, 3, 0, 2, 0, -1}, "A7sus4", "G7sus4", "B7sus4"},
    {"032010 C/E", {0, 1, 0, 2, 3, 0}, "Cmaj/E", "A#maj/D", "Dmaj/F#"},
    {"x20003 G/B", {3, 0, 0, 0, 2, -1}, "Gmaj/B", "Fmaj/A", "Amaj/C#"},
    {"2x0232 D/F#", {2, 3, 2, 0, -1, 2}, "Dmaj/F#", "Cmaj/E", "Emaj/G#"},
    {"x32010 C", {0, 1, 0, 2, 3, -1}, "Cmaj", "A#maj", "Dmaj"},
    {"133211 F", {1, 1, 2, 3, 3, 1}, "Fmaj", "D#maj", "Gmaj"},
    {"x24432 Bm", {2, 3, 4, 4, 2, -1}, "Bmin", "Amin", "C#min"},
    {"022000 Em", {0, 0, 0, 2, 2, 0}, "Emin", "Dmin", "F#min"},
    {"x21202 B7", {2, 0, 2, 1, 2, -1}, "B7", "A7", "C#7"},
    {"x32000 Cmaj7", {0, 0, 0, 2, 3, -1}, "Cmaj7", "A#maj7", "Dmaj7"},
    {"xx3210 Fmaj7", {0, 1, 2, 3, -1, -1}, "Fmaj7", "D#maj7", "Gmaj7"},
    {"x02010 Am7", {0, 1, 0, 2, 0, -1}, "Amin7", "Gmin7", "Bmin7"},
    {"xx0211 Dm7", {1, 1, 2, 0, -1, -1}, "Dmin7", "Cmin7", "Emin7"},
    {"022xxx E5", {-1, -1, -1, 2, 2, 0}, "E5", "D5", "F#5"},
    {"xx0xxx lone D", {-1, -1, -1, 0, -1, -1}, "none", "none", "none"},
};

std::string detectedShape(const Shape& shape, const std::vector<int>& tuning, int capo)
{
    return detectedAt(tesk::testing::shapeUnderCapo(shape.frets, tuning, capo), firstBar).toStdString();
}

// Pitches struck together on one track, and the chord written for them by hand.
struct PitchCase {
    const char* name;
    std::vector<int> pitches;
    const char* expected;
};

// The notes form a single beat that fills the only bar. With no neighbouring beats to draw on,
// detectChord has to decide from these pitches and their lowest note.
QString detectedPitches(const std::vector<int>& pitches)
{
    ChordFixture fixture(1, 1);
    fixture.flatTuning(0, 28).pitches(0, 0, 0, 1, pitches);
    return detectedAt(fixture.build(), firstBar);
}

}

TEST(ChordRecognition, TextbookShapesInTwoTuningsAndWithACapo)
{
    // Each string is two semitones below standard, from 62 for string 1 to 38 for string 6, so the
    // same frets must give a name one whole step lower.
    const std::vector<int> wholeStepDown = {62, 57, 53, 48, 43, 38};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.shape);
        // The three calls use the same frets; only tuning and capo change, which moves the open C
        // shape to A# and to D. Matching shapes by their frets alone would pass the first check
        // and fail the other two.
        EXPECT_EQ(detectedShape(shape, tesk::testing::standardGuitar(), 0), shape.standard);
        EXPECT_EQ(detectedShape(shape, wholeStepDown, 0), shape.wholeStepDown);
        EXPECT_EQ(detectedShape(shape, tesk::testing::standardGuitar(), 2), shape.capoTwo);
    }
}

TEST(ChordRecognition, ExactSpellingWinsOverAChordThatAddsOrDropsANote)
{
    // The last two rows have the same four pitch classes, 0, 4, 7 and 9, and differ in the bass: C
    // at the bottom gives C6, A at the bottom gives Amin7.
    const PitchCase cases[] = {
        // B D F A over B: the half-diminished chord, not B minor seventh (which would need F#).
        {"half-diminished over its root", {47, 53, 57, 62}, "Bmin7/5-"},
        // D F B over D: a diminished triad in first inversion, not the four-note diminished chord on D.
        {"diminished triad over its third", {50, 53, 59}, "Bmin/5-/D"},
        // A C D E G Bb: every note of C13 without its eleventh, over A.
        {"A C D E G Bb", {45, 48, 50, 52, 55, 58}, "C13/A"},
        {"C E G Bb D", {48, 52, 55, 58, 62}, "C9"},
        {"C D E G", {48, 50, 52, 55}, "Cmajadd9"},
        {"C E G B D", {48, 52, 55, 59, 62}, "Cmaj9"},
        {"C Eb G Bb D", {48, 51, 55, 58, 62}, "Cmin9"},
        {"C Eb Gb A", {48, 51, 54, 57}, "Cdim"},
        {"A C E G over C", {48, 52, 55, 57}, "C6"},
        {"C E G A over A", {45, 52, 55, 60}, "Amin7"},
    };
    for (const PitchCase& c : cases)
        EXPECT_EQ(detectedPitches(c.pitches), c.expected) << c.name;
}

TEST(ChordRecognition, SlashBassUnderSeventhChordsAndForeignBasses)
{
    // A bass can complete the chord above it: 46 under C, E and G supplies the seventh, and the
    // name is C7/Bb. A foreign bass goes after the slash only while the notes don't spell a chord
    // on it. F#, A, C and E lie 0, 3, 6 and 10 above F#, so there F# becomes the root.
    const PitchCase cases[] = {
        {"C E G Bb over F#", {42, 48, 52, 55, 58}, "C7/F#"},
        // F# C E Bb is F#7b5 on its bass, not C7 without its fifth over F#.
        {"F# C E Bb", {42, 48, 52, 58}, "F#7/5-"},
        {"C major over F#", {42, 48, 52, 55}, "Cmaj/F#"},
        {"C7 over its seventh", {46, 48, 52, 55}, "C7/Bb"},
        {"G7 over its third", {47, 50, 53, 55}, "G7/B"},
        {"D7 over its seventh", {48, 50, 54, 57}, "D7/C"},
        {"Cmaj7 over its third", {52, 55, 59, 60}, "Cmaj7/E"},
        // F# A C E is a chord of its own on the bass, not A minor over F#.
        {"F# A C E", {42, 45, 48, 52}, "F#min7/5-"},
    };
    for (const PitchCase& c : cases)
        EXPECT_EQ(detectedPitches(c.pitches), c.expected) << c.name;
}

TEST(ChordRecognition, BlackKeyRootsTakeTheirUsualNamesWhereTheKeyDoesNotDecide)
{
    struct Case {
        const char* shape;
        std::vector<int> frets; // string 1 first
        // Written to each note of the shape. x46664 is listed twice with the same frets, and this
        // flag alone turns C#maj into Dbmaj.
        bool swapped;           // every note written with the other accidental
        const char* expected;
    };
    const Case cases[] = {
        {"x13331", {1, 3, 3, 3, 1, -1}, false, "Bbmaj"},  {"x68886", {6, 8, 8, 8, 6, -1}, false, "Ebmaj"},
        {"244322", {2, 2, 3, 4, 4, 2}, false, "F#maj"},   {"x46664", {4, 6, 6, 6, 4, -1}, false, "C#maj"},
        {"466544", {4, 4, 5, 6, 6, 4}, false, "Abmaj"},   {"x13321", {1, 2, 3, 3, 1, -1}, false, "Bbmin"},
        // The leading tone of A minor: G# B D F.
        {"4x343x", {-1, 3, 4, 3, -1, 4}, false, "G#dim"},
        // A C# written as Db decides.
        {"x46664 written with flats", {4, 6, 6, 6, 4, -1}, true, "Dbmaj"},
    };
    for (const Case& c : cases) {
        ChordFixture fixture(1, 1);
        Json& beat = fixture.shape(0, 0, 0, 1, c.frets);
        for (Json& note : beat["notes"])
            note["swapAccidentals"] = c.swapped;
        // This fixture sets no key signature, so the spelling rests on the root's usual name and
        // on how the notes are written. chordLabelText is needed here, since nameOf would turn a
        // flat root into a sharp one.
        EXPECT_EQ(chords::chordLabelText(fixture.build(), firstBar, firstBar, false, 0, 0), c.expected) << c.shape;
    }
}

TEST(ChordRecognition, ChordsWithSeveralPossibleRootsAreNamedOnTheirBass)
{
    struct Case {
        const char* shape;      // as a guitarist writes it, low E string first
        std::vector<int> frets; // string 1 first
        const char* expected;   // written from the notes, the bass first
    };
    // Shifting 0, 4, 6, 10 by 6 gives 6, 10, 0, 4, the same set, so a 7b5 has two equal roots; a
    // diminished seventh repeats under a shift of 3 and an augmented triad under 4. The notes
    // alone can't pick a root there, and the bass must. The rows at the end guard the other side:
    // G7 over B keeps G as its root.
    const Case cases[] = {
        // A seventh with a flat fifth is also the 7b5 a tritone away: E G# Bb D is Bb D Fb Ab.
        {"012130 E7b5: E G# Bb D", {0, 3, 1, 2, 1, 0}, "E7/5-"},
        {"x3435x C7b5: C E Gb Bb, all four sounding", {-1, 5, 3, 4, 3, -1}, "C7/5-"},
        {"x01020 A7b5: A C# Eb G", {-1, 2, 0, 1, 0, -1}, "A7/5-"},
        {"x1213x Bb7b5: Bb D E G#, the notes of E7b5 over Bb", {-1, 3, 1, 2, 1, -1}, "Bb7/5-"},
        {"x6768x Eb7b5: Eb G A C#, the notes of A7b5 over Eb", {-1, 8, 6, 7, 6, -1}, "Eb7/5-"},
        // Diminished sevenths and augmented triads repeat every few frets: their bass names them.
        {"xx0101 Ddim7: D Ab B F", {1, 0, 1, 0, -1, -1}, "Ddim"},
        {"x3424x Cdim7: C Gb A Eb", {-1, 4, 2, 4, 3, -1}, "Cdim"},
        {"2x121x F#dim7: F# C Eb A", {-1, 1, 2, 1, -1, 2}, "F#dim"},
        {"x3211x Caug: C E G#", {-1, 1, 1, 2, 3, -1}, "Caug"},
        {"032110 Eaug: E C E G# C E", {0, 1, 1, 2, 3, 0}, "Eaug"},
        {"4321xx Abaug: Ab C E Ab", {-1, -1, 1, 2, 3, 4}, "Abaug"},
        // Chords with one root keep their names.
        {"x32010 C", {0, 1, 0, 2, 3, -1}, "Cmaj"},
        {"x02010 Am7", {0, 1, 0, 2, 0, -1}, "Amin7"},
        {"x20001 G7/B: B D G B F", {1, 0, 0, 0, 2, -1}, "G7/B"},
        {"133211 F barre", {1, 1, 2, 3, 3, 1}, "Fmaj"},
        {"x2323x Bm7b5: B F A D, also Dm6 over B", {-1, 3, 2, 3, 2, -1}, "Bmin7/5-"},
        {"xx0201 Dm6: D A B F, also Bm7b5 over D", {1, 0, 2, 0, -1, -1}, "Dmin6"},
    };
    for (const Case& c : cases) {
        ChordFixture fixture(1, 1);
        fixture.shape(0, 0, 0, 1, c.frets);
        EXPECT_EQ(chords::chordLabelText(fixture.build(), firstBar, firstBar, false, 0, 0).toStdString(), c.expected)
            << c.shape;
    }
}
