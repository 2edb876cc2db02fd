#include "chords/chord_proposal.h"
#include "tests/chords/chord_fixture.h"

#include <gtest/gtest.h>

using namespace tesk;
using tesk::testing::ChordFixture;

namespace {

constexpr std::int64_t proposalBar = 960;

// The pitch classes a diagram sounds on standard tuning (string 1 first, -1 muted).
unsigned diagramClasses(const Json& chord)
{
    unsigned classes = 0;
    const std::vector<int> frets = chord["strings"].get<std::vector<int>>();
    for (std::size_t i = 0; i < frets.size(); ++i) {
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
        EXPECT_EQ(diagramClasses(proposal), c.classes);
    }
}
