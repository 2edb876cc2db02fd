// Extended and altered chords as guitarists fret them, named alike by the status bar (in standard tuning, a whole
// step down and with a capo), by the chord the diagram dialog proposes for the beat, and first among the
// alternative names of their notes; the status bar too says " (no5)" where no fifth sounds. Every expected name is written by hand from the notes each shape sounds, in
// the name builder's way of writing them ("min", "maj", "add", "/9-" for a flat ninth, "/11+" for a sharp eleventh,
// " (no5)" where a diagram leaves out its fifth).
#include "chords/chord_naming.h"
#include "chords/chord_proposal.h"
#include "chords/chord_readings.h"
#include "chords/chord_recognition.h"
#include "tests/chords/chord_fixture.h"

#include <gtest/gtest.h>

using namespace tesk;
using tesk::testing::ChordFixture;

namespace {

constexpr std::int64_t extendedShapeBar = 960;

struct ExtendedShape {
    const char* shape;       // as a guitarist writes it, low E string first
    std::vector<int> frets;  // string 1 (high E) first, -1 muted
    std::vector<int> notes;  // the pitch classes it sounds in standard tuning
    const char* standard;    // the status bar in standard tuning
    const char* wholeStepDown;
    const char* capoTwo;     // standard tuning, capo at fret 2, the shape played from the capo
    const char* proposed;    // the diagram the dialog proposes in standard tuning
};

const ExtendedShape extendedShapes[] = {
    // The shapes guitarists name with their extensions and alterations.
    {"x32233 C6/9", {3, 3, 2, 2, 3, -1}, {0, 4, 9, 2, 7}, "C6add9", "Bb6add9", "D6add9", "C6add9"},
    {"x00010 Am11", {0, 1, 0, 0, 0, -1}, {9, 2, 7, 0, 4}, "Amin11", "Gmin11", "Bmin11", "Amin11"},
    {"x3333x C9sus4", {-1, 3, 3, 3, 3, -1}, {0, 5, 10, 2}, "C7sus4add9 (no5)", "Bb7sus4add9 (no5)", "D7sus4add9 (no5)",
     "C7sus4add9 (no5)"},
    {"3x345x G13", {-1, 5, 4, 3, -1, 3}, {7, 5, 11, 4}, "G13 (no5)", "F13 (no5)", "A13 (no5)", "G13 (no5)"},
    {"x32323 C7b9", {3, 2, 3, 2, 3, -1}, {0, 4, 10, 1, 7}, "C7/9-", "Bb7/9-", "D7/9-", "C7/9-"},
    {"07678x E7#9", {-1, 8, 7, 6, 7, 0}, {4, 8, 2, 7}, "E7/9+ (no5)", "D7/9+ (no5)", "F#7/9+ (no5)", "E7/9+ (no5)"},
    {"x3x354 C7#5", {4, 5, 3, -1, 3, -1}, {0, 10, 4, 8}, "C7/5+", "Bb7/5+", "D7/5+", "C7/5+"},
    {"xx3200 Fmaj7#11", {0, 0, 2, 3, -1, -1}, {5, 9, 11, 4}, "Fmaj7/11+ (no5)", "Ebmaj7/11+ (no5)", "Gmaj7/11+ (no5)",
     "Fmaj7/11+ (no5)"},
    {"x0x022 A13", {2, 2, 0, -1, 0, -1}, {9, 7, 1, 6}, "A13 (no5)", "G13 (no5)", "B13 (no5)", "A13 (no5)"},
    {"0x0101 E7b9", {1, 0, 1, 0, -1, 0}, {4, 2, 8, 11, 5}, "E7/9-", "D7/9-", "F#7/9-", "E7/9-"},
    // More of the same families, and the half-diminished chord with its ninth and eleventh.
    {"x5355x Dm9", {-1, 5, 5, 3, 5, -1}, {2, 5, 0, 4}, "Dmin9 (no5)", "Cmin9 (no5)", "Emin9 (no5)", "Dmin9 (no5)"},
    {"x32430 Cmaj9", {0, 3, 4, 2, 3, -1}, {0, 4, 11, 2}, "Cmaj9 (no5)", "Bbmaj9 (no5)", "Dmaj9 (no5)", "Cmaj9 (no5)"},
    {"x3234x C7#9", {-1, 4, 3, 2, 3, -1}, {0, 4, 10, 3}, "C7/9+ (no5)", "Bb7/9+ (no5)", "D7/9+ (no5)", "C7/9+ (no5)"},
    {"x02323 A7b9", {3, 2, 3, 2, 0, -1}, {9, 4, 10, 1, 7}, "A7/9-", "G7/9-", "B7/9-", "A7/9-"},
    {"x5445x D6/9", {-1, 5, 4, 4, 5, -1}, {2, 6, 11, 4}, "D6add9 (no5)", "C6add9 (no5)", "E6add9 (no5)",
     "D6add9 (no5)"},
    {"000000 Em11", {0, 0, 0, 0, 0, 0}, {4, 9, 2, 7, 11}, "Emin11", "Dmin11", "F#min11", "Emin11"},
    {"x3335x C11", {-1, 5, 3, 3, 3, -1}, {0, 5, 10, 4}, "C11 (no5)", "Bb11 (no5)", "D11 (no5)", "C11 (no5)"},
    {"x23230 Bm11b5", {0, 3, 2, 3, 2, -1}, {11, 5, 9, 2, 4}, "Bmin11/5-", "Amin11/5-", "C#min11/5-", "Bmin11/5-"},
    {"x07577 Am6/9", {7, 7, 5, 7, 0, -1}, {9, 0, 6, 11}, "Amin6add9 (no5)", "Gmin6add9 (no5)", "Bmin6add9 (no5)",
     "Amin6add9 (no5)"},
    {"0x0110 E7#5", {0, 1, 1, 0, -1, 0}, {4, 2, 8, 0}, "E7/5+", "D7/5+", "F#7/5+", "E7/5+"},
    {"x20221 Bm9b5", {1, 2, 2, 0, 2, -1}, {11, 2, 9, 1, 5}, "Bmin9/5-", "Amin9/5-", "C#min9/5-", "Bmin9/5-"},
    {"x00000 A9sus4", {0, 0, 0, 0, 0, -1}, {9, 2, 7, 11, 4}, "A7sus4add9", "G7sus4add9", "B7sus4add9", "A7sus4add9"},
    {"0x0120 E13", {0, 2, 1, 0, -1, 0}, {4, 2, 8, 1}, "E13 (no5)", "D13 (no5)", "F#13 (no5)", "E13 (no5)"},
};

unsigned pitchClassSetOf(const std::vector<int>& pitchClasses)
{
    unsigned classes = 0;
    for (const int c : pitchClasses)
        classes |= 1u << c;
    return classes;
}

std::string statusBarName(const Score& score)
{
    return chords::chordLabelText(score, extendedShapeBar, extendedShapeBar, false, 0, 0).toStdString();
}

}

TEST(ExtendedChordShapes, StatusBarProposalAndFirstAlternativeNameEveryNote)
{
    const std::vector<int> wholeStepDown = {62, 57, 53, 48, 43, 38};
    for (const ExtendedShape& shape : extendedShapes) {
        SCOPED_TRACE(shape.shape);
        const std::vector<int>& standardTuning = tesk::testing::standardGuitar();
        const Score standard = tesk::testing::shapeUnderCapo(shape.frets, standardTuning, 0);
        EXPECT_EQ(statusBarName(standard), shape.standard);
        EXPECT_EQ(statusBarName(tesk::testing::shapeUnderCapo(shape.frets, wholeStepDown, 0)), shape.wholeStepDown);
        EXPECT_EQ(statusBarName(tesk::testing::shapeUnderCapo(shape.frets, standardTuning, 2)), shape.capoTwo);

        const unsigned notes = pitchClassSetOf(shape.notes);
        const int bass = tesk::testing::shapeSound(shape.frets, standardTuning).lowest % 12;

        const Json proposal = chords::proposedChord(standard, 0, extendedShapeBar, extendedShapeBar, false, 0, 0);
        ASSERT_TRUE(proposal.is_object());
        EXPECT_EQ(proposal["name"], shape.proposed);
        const tesk::testing::ShapeSound proposed =
            tesk::testing::shapeSound(proposal["strings"].get<std::vector<int>>(), standardTuning);
        EXPECT_EQ(proposed.classes & ~notes, 0u) << "the proposed diagram plays a note the beat does not";
        EXPECT_EQ(proposed.lowest % 12, bass) << "the proposed diagram keeps the bass";

        // The dialog lists the readings of the diagram's notes, the chord as named first.
        const chords::Definition named = chords::fromJson(proposal);
        const auto readings = chords::chordReadings(notes, bass, true, &named);
        ASSERT_FALSE(readings.empty());
        EXPECT_EQ(chordUi::chordName(readings.front()).toStdString(), shape.proposed);
    }
}
