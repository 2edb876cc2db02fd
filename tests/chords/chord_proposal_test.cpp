/*
 * Puts one played shape into a one-track, one-bar score, asks for the chord diagram proposed at
 * the start of that bar, and checks the JSON that comes back. The first test compares the notes
 * the diagram sounds, the second its frets and first fret, and the third its name against the
 * label text for the same score. Each test first asserts that the answer is an object, because the
 * field reads after it need one.
 */
#include "chords/chord_proposal.h"
#include "chords/chord_recognition.h"
#include "tests/chords/chord_fixture.h"

#include <gtest/gtest.h>

using namespace tesk;
using tesk::testing::ChordFixture;

namespace {

// Tick at which the fixture's first bar starts. It is passed as both start and end, so the
// question is about one moment and not a range.
constexpr std::int64_t proposalBar = 960;

// The pitch classes a diagram sounds on standard tuning (string 1 first, -1 muted).
unsigned diagramClasses(const Json& chord)
{
    unsigned classes = 0;
    const std::vector<int> frets = chord["strings"].get<std::vector<int>>();
    for (std::size_t i = 0; i < frets.size(); ++i) {
        // A muted string must be skipped, since adding -1 to its tuning would count the note a
        // semitone below the open string. For x3233x the sounding strings give 62, 58, 52 and 48,
        // so bits 2, 10, 4 and 0 are set.
        if (frets[i] >= 0)
            classes |= 1u << ((tesk::testing::standardGuitar()[i] + frets[i]) % 12);
    }
    return classes;
}

unsigned classesOf(std::initializer_list<int> pitchClasses)
{
    unsigned classes = 0;
    for (const int c : pitchClasses)
        classes |= 1u << c;
    return classes;
}

}

TEST(ChordProposal, TheProposedDiagramPlaysOnlyTheBeatsNotes)
{
    struct Case {
        const char* shape;
        std::vector<int> frets;
        const char* name;
        unsigned classes; // written from the shape by hand
    };
    const Case cases[] = {
        {"x2323x Bm7b5", {-1, 3, 2, 3, 2, -1}, "Bmin7/5-", classesOf({11, 2, 5, 9})},
        {"x2343x Bdim", {-1, 3, 4, 3, 2, -1}, "Bmin/5-", classesOf({11, 2, 5})},
        {"xx0230 Dsus2", {0, 3, 2, 0, -1, -1}, "Dsus2", classesOf({2, 9, 4})},
        {"x3233x C9 without its fifth", {-1, 3, 3, 2, 3, -1}, "C9 (no5)", classesOf({0, 4, 10, 2})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        ChordFixture fixture(1, 1);
        fixture.shape(0, 0, 0, 1, c.frets);
        const Json proposal = chords::proposedChord(fixture.build(), 0, proposalBar, proposalBar, false, 0, 0);
        ASSERT_TRUE(proposal.is_object());
        EXPECT_EQ(proposal["name"], c.name);
        // Equal masks mean that no note was lost and no foreign one added. Octaves and doublings
        // don't show in a mask, so the diagram may still place the notes elsewhere.
        EXPECT_EQ(diagramClasses(proposal), c.classes);
    }
}

TEST(ChordProposal, TheShapePlayedIsProposedWhenAHandCanHoldIt)
{
    struct Case {
        const char* shape;         // as a guitarist writes it, low E string first
        std::vector<int> played;   // string 1 first
        int capo;
        // Played frets count from the nut, but an open string stays 0. Under a capo at 2, frets 3,
        // 4 and 5 become 1, 2 and 3 here, while 0 remains 0.
        std::vector<int> proposed; // the diagram expected, frets counted from the capo
        // The frets above aren't renumbered from this value: the barre at 8 keeps 8, 9 and 10 and
        // reports 8, while the shape on frets 3 to 5 still starts at 1.
        int firstFret;
        const char* name;
    };
    const Case cases[] = {
        {"133211 F barre", {1, 1, 2, 3, 3, 1}, 0, {1, 1, 2, 3, 3, 1}, 1, "Fmaj"},
        {"x35553 C barre at the third fret", {3, 5, 5, 5, 3, -1}, 0, {3, 5, 5, 5, 3, -1}, 1, "Cmaj"},
        {"8 10 10 9 8 8 C barre at the eighth fret", {8, 8, 9, 10, 10, 8}, 0, {8, 8, 9, 10, 10, 8}, 8, "Cmaj"},
        {"x32010 C under a capo at 2 sounds D", {0, 3, 0, 4, 5, -1}, 2, {0, 1, 0, 2, 3, -1}, 1, "Dmaj"},
        {"012130 E7b5", {0, 3, 1, 2, 1, 0}, 0, {0, 3, 1, 2, 1, 0}, 1, "E7/5-"},
        {"x3435x C7b5", {-1, 5, 3, 4, 3, -1}, 0, {-1, 5, 3, 4, 3, -1}, 1, "C7/5-"},
        {"x01020 A7b5", {-1, 2, 0, 1, 0, -1}, 0, {-1, 2, 0, 1, 0, -1}, 1, "A7/5-"},
        // The top strings would need a finger laid flat behind the one on the low E: the barre shape instead.
        {"103211 F with the A string open", {1, 1, 2, 3, 0, 1}, 0, {1, 1, 2, 3, 3, 1}, 1, "Fmaj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        ChordFixture fixture(1, 1);
        fixture.score.song()["tracks"][0]["offset"] = c.capo;
        fixture.shape(0, 0, 0, 1, c.played);
        const Json proposal = chords::proposedChord(fixture.build(), 0, proposalBar, proposalBar, false, 0, 0);
        ASSERT_TRUE(proposal.is_object());
        EXPECT_EQ(proposal["strings"].get<std::vector<int>>(), c.proposed);
        EXPECT_EQ(proposal["firstFret"], c.firstFret);
        EXPECT_EQ(proposal["name"], c.name);
    }
}

TEST(ChordProposal, TheStatusBarNamesTheChordAsProposed)
{
    struct Case {
        const char* shape;
        std::vector<int> frets; // string 1 first
        const char* name;       // written from the notes: "(no5)" where no fifth sounds
    };
    const Case cases[] = {
        {"x32310 C7: C E Bb C E", {0, 1, 3, 2, 3, -1}, "C7 (no5)"},
        {"3x34xx G7: G F B", {-1, -1, 4, 3, -1, 3}, "G7 (no5)"},
        {"03x3xx C7 over E: E C Bb", {-1, -1, 3, -1, 3, 0}, "C7/E (no5)"},
        {"x21202 B7: B D# A B F#", {2, 0, 2, 1, 2, -1}, "B7"},
        {"x3435x C7b5", {-1, 5, 3, 4, 3, -1}, "C7/5-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        ChordFixture fixture(1, 1);
        fixture.shape(0, 0, 0, 1, c.frets);
        // One score serves both questions, so a difference between label and proposal can only
        // come from how each one names the chord.
        const Score score = fixture.build();
        EXPECT_EQ(chords::chordLabelText(score, proposalBar, proposalBar, false, 0, 0).toStdString(), c.name);
        const Json proposal = chords::proposedChord(score, 0, proposalBar, proposalBar, false, 0, 0);
        ASSERT_TRUE(proposal.is_object());
        EXPECT_EQ(proposal["name"], c.name);
    }
}
