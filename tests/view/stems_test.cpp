// Stem direction and length of one beat and of a beam group.
#include "view_score_builder.h"

#include "view/stems.h"

#include <gtest/gtest.h>

#include <functional>

namespace tesk::engraving {
namespace {

using testing::played;
using testing::tab;
using testing::TrackBuilder;

// Expected heights below are multiples of this, with the top line at 0 and y growing downwards, so
// the bottom line lies at 4 * s.
constexpr double s = layoutStaffSpace;

TEST(Stems, NoteHeightCountsHalfASpacePerStep)
{
    // With the written steps below, y is (38 - step) * s / 2: B4 gives (38 - 34) / 2 = 2 spaces,
    // and C4, step 28, gives 5.
    const Track track = TrackBuilder().bar().build();
    struct Case {
        const char* name;
        Note note;
        double y;
    };
    // Guitar notation is written an octave above the sound. Written steps: E4 30 (bottom line), B4 34 (middle
    // line), F5 38 (top line).
    for (const Case& c : {Case{"E4 on the bottom line", tab(4, 2), 4 * s}, Case{"B4 on the middle line", tab(2, 0), 2 * s},
                          Case{"F5 on the top line", tab(1, 1), 0}, Case{"C4 below the staff", tab(5, 3), 5 * s}})
        EXPECT_NEAR(noteStaffY(track, c.note, 0, s, 0), c.y, 1e-9) << c.name;
    // The offset counts staff steps, not semitones: E4 drops from step 30 to 18, and (38 - 18) / 2
    // gives 10 spaces. An octave of seven steps would give only 7.5.
    Track bass = track;
    bass.clefTranspose = -12;
    EXPECT_NEAR(noteStaffY(bass, tab(4, 2), 0, s, 0), 10 * s, 1e-9) << "the clef offset moves every note";
}

TEST(Stems, OneBeatsDirectionAndLength)
{
    // Mode 0 leaves the direction to the beat, 1 forces it up and 2 forces it down. The base is
    // the note at the stem's start, while the tip is measured from the note at the other end of
    // the chord. So C4 with F5 pointing up starts at 5 * s and ends L above F5, at 0 - L.
    struct Case {
        const char* name;
        std::function<void(TrackBuilder&)> make;
        int mode;
        bool up;
        double base;
        double tip;
    };
    // An up stem subtracts this from y and a down stem adds it. The 32nd and 128th cases fit half
    // a space more per flag past the second: three flags add 0.5, five add 1.5.
    const double L = baseStemLength;
    const Case cases[] = {
        {"a low note points up", [](TrackBuilder& b) { b.beat(played(8, {tab(4, 2)})); }, 0, true, 4 * s, 4 * s - L},
        {"a high note points down", [](TrackBuilder& b) { b.beat(played(8, {tab(1, 1)})); }, 0, false, 0, L},
        {"the middle line points up", [](TrackBuilder& b) { b.beat(played(4, {tab(2, 0)})); }, 0, true, 2 * s, 2 * s - L},
        {"a chord runs from its outer notes", [](TrackBuilder& b) { b.beat(played(8, {tab(1, 1), tab(5, 3)})); }, 0,
         true, 5 * s, 0 - L},
        {"a note without type beside it has no head to reach",
         [](TrackBuilder& b) {
             // C4 lies three spaces from the middle line and F5 two, so a counted C4 would turn
             // the stem up and start it at 5 * s. Type 0 must keep it out of both the direction
             // and the base.
             Note untyped = tab(5, 3);
             untyped.type = 0;
             b.beat(played(8, {tab(1, 1), untyped}));
         },
         0, false, 0, L},
        {"a 32nd is half a space longer", [](TrackBuilder& b) { b.beat(played(32, {tab(4, 2)})); }, 0, true, 4 * s,
         4 * s - L - 0.5 * s},
        {"a 128th is one and a half spaces longer", [](TrackBuilder& b) { b.beat(played(128, {tab(4, 2)})); }, 0, true,
         4 * s, 4 * s - L - 1.5 * s},
        {"forced down", [](TrackBuilder& b) { b.beat(played(8, {tab(4, 2)})); }, 2, false, 4 * s, 4 * s + L},
        {"forced up", [](TrackBuilder& b) { b.beat(played(8, {tab(1, 1)})); }, 1, true, 0, -L},
        {"the beat's own direction", [](TrackBuilder& b) {
             b.beat(played(8, {tab(4, 2)}));
             // E4 alone points up, so only this setting can turn the stem down while the mode
             // stays 0.
             b.lastBeat().beamDirection = 2;
         }, 0, false, 4 * s, 4 * s + L},
        {"a second voice sends the first voice up", [](TrackBuilder& b) {
             b.beat(played(8, {tab(1, 1)}));
             // F5 alone points down, as an earlier case shows. The added voice must turn it, and
             // the beat measured is still the first voice's.
             b.voice(1).beat(played(4, {tab(6, 0)}));
         }, 0, true, 0, -L},
        {"a beat without notes stands on the staff", [](TrackBuilder& b) { b.beat(testing::rested(8)); }, 0, true, 4 * s,
         -L},
    };
    for (const Case& c : cases) {
        TrackBuilder b;
        b.bar();
        c.make(b);
        const Track track = b.build();
        const Measure& bar = track.measures[0];
        const Stem stem = stemGeometry(track, bar, bar.beats[0], c.mode, s, 0);
        EXPECT_EQ(stem.up, c.up) << c.name;
        EXPECT_NEAR(stem.base, c.base, 1e-9) << c.name;
        EXPECT_NEAR(stem.tip, c.tip, 1e-9) << c.name;
    }
}

TEST(Stems, SecondVoicePointsDown)
{
    TrackBuilder b;
    b.bar().beat(played(4, {tab(4, 2)})).voice(1).beat(played(4, {tab(1, 1)}));
    const Track track = b.build();
    const Measure& bar = track.measures[0];
    // A single beat and a group holding only that beat must agree on the direction.
    EXPECT_FALSE(stemGeometry(track, bar, bar.beats[1], 0, s, 0).up);
    EXPECT_FALSE(stemUp(track, bar, {&bar.beats[1]}, s, 0));
    EXPECT_TRUE(stemUp(track, bar, {&bar.beats[0]}, s, 0));
    // An empty group has no note to decide by and falls back to up.
    EXPECT_TRUE(stemUp(track, bar, {}, s, 0));
}

TEST(Stems, GroupDirectionFollowsTheFarthestNoteThenTheWeightedSum)
{
    // Distances are taken from the middle line, step 34. C4 is 6 steps below and F5 4 above, so up
    // wins; C6 is 8 above and E4 4 below, so down wins. On a tie the squares are summed per side:
    // two E4 give 32 against 16 for one F5, so up, while 16 against 16 gives down.
    struct Case {
        const char* name;
        std::vector<Note> notes;
        int beamDirection;
        bool up;
    };
    const Case cases[] = {
        {"far below the middle line", {tab(5, 3), tab(1, 1)}, 0, true},
        {"far above the middle line", {tab(1, 8), tab(4, 2)}, 0, false},
        {"equally far: the squares decide (two below, one above)", {tab(4, 2), tab(4, 2), tab(1, 1)}, 0, true},
        {"equally far and balanced points down", {tab(4, 2), tab(1, 1)}, 0, false},
        {"a beat's own direction decides first", {tab(5, 3), tab(1, 1)}, 2, false},
    };
    for (const Case& c : cases) {
        TrackBuilder b;
        b.bar();
        // Each note gets its own eighth, so the rule is tested across beats and not within one
        // chord.
        for (const Note& note : c.notes)
            b.beat(played(8, {note}));
        Track track = b.build();
        // The direction sits on the last beat, so the last case also shows that a group looks
        // beyond its first beat.
        track.measures[0].beats.back().beamDirection = c.beamDirection;
        // The group points into the track's own beats, so it is gathered after the last change to
        // the track.
        std::vector<const Beat*> group;
        for (const Beat& beat : track.measures[0].beats)
            group.push_back(&beat);
        EXPECT_EQ(stemUp(track, track.measures[0], group, s, 0), c.up) << c.name;
    }
}

}
}
