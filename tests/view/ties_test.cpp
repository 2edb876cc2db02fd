// Hammer arcs, grace transitions and the legato entering a bar from the previous one.
#include "view_score_builder.h"

#include "view/ties.h"

#include <gtest/gtest.h>

#include <functional>

namespace tesk::engraving {
namespace {

using testing::played;
using testing::rested;
using testing::tab;
using testing::TrackBuilder;

// The control points lie at x 10 and 30, a quarter of the width in from each end, and each takes
// the y of its own end plus the offset of 7. A path of one move and one cubic has four elements:
// the start, two control points and the end.
TEST(Ties, HammerArcControlPointsLieAQuarterInAndOffset)
{
    const QPainterPath arc = hammerArcPath(QPointF(0, 10), QPointF(40, 20), 7);
    ASSERT_EQ(arc.elementCount(), 4);
    EXPECT_EQ(QPointF(arc.elementAt(1)), QPointF(10, 17));
    EXPECT_EQ(QPointF(arc.elementAt(2)), QPointF(30, 27));
    EXPECT_EQ(QPointF(arc.elementAt(3)), QPointF(40, 20));
}

TEST(Ties, GraceTransitionsBySlideBendAndHammer)
{
    struct Case {
        const char* name;
        int transition;
        QPointF start;
        QPointF end;
    };
    // Grace head at (10, 30), main head at (40, 20).
    const Case cases[] = {
        {"slide", 1, {15, 30}, {35, 20}},
        {"bend ends on its arrow head", 2, {14, 27}, {37, 10}},
        {"hammer", 3, {13, 34}, {36, 24}},
    };
    for (const Case& c : cases) {
        const QPainterPath path = graceTransitionPath(c.transition, 10, 40, 30, 20);
        // A path with elements is required first, because the checks below read its first and last
        // element.
        ASSERT_GT(path.elementCount(), 1) << c.name;
        EXPECT_EQ(QPointF(path.elementAt(0)), c.start) << c.name;
        EXPECT_EQ(QPointF(path.elementAt(path.elementCount() - 1)), c.end) << c.name;
    }
    // Transition 0 means none, and the path stays empty.
    EXPECT_TRUE(graceTransitionPath(0, 10, 40, 30, 20).isEmpty());
    const QPainterPath bend = graceTransitionPath(2, 10, 40, 30, 20);
    // Elements 1 to 3 are the cubic, so element 3 is where the curve ends; the path goes on from
    // there to draw the arrow head, which is why its last point differs.
    EXPECT_EQ(QPointF(bend.elementAt(3)), QPointF(36, 15)) << "the bend's curve ends at the arrow tip";
}

TEST(Ties, IncomingLegatoComesFromTheLastNoteOnTheStringInTheVoice)
{
    // Takes the note by value and returns the changed copy, so it can wrap tab(...) in place.
    const auto hammer = [](Note note) {
        note.hammer = true;
        return note;
    };
    const auto sliding = [](Note note, int slide) {
        note.slides = {slide};
        return note;
    };
    struct Case {
        const char* name;
        std::function<Track()> make;
        bool found;
        bool isHammer;
        bool isSlide;
    };
    // The query is for string 1 in the first voice. Slide 2 leads into the next note and counts,
    // slide 4 does not. In the last case fret 7 follows the hammered fret 5 on that string and
    // carries no legato of its own, so nothing enters the next bar.
    const Case cases[] = {
        {"a hammer-on at the end of the bar",
         [&] { return TrackBuilder().bar().beat(played(2, {tab(1, 3)})).beat(played(2, {hammer(tab(1, 5))})).build(); },
         true, true, false},
        {"a legato slide", [&] { return TrackBuilder().bar().beat(played(1, {sliding(tab(1, 3), 2)})).build(); }, true,
         false, true},
        {"a slide out of the note is not a legato", [&] {
             return TrackBuilder().bar().beat(played(1, {sliding(tab(1, 3), 4)})).build();
         }, false, false, false},
        {"a later rest in the voice ends it", [&] {
             return TrackBuilder().bar().beat(played(2, {hammer(tab(1, 5))})).beat(rested(2)).build();
         }, false, false, false},
        {"another string does not count", [&] {
             return TrackBuilder().bar().beat(played(1, {hammer(tab(2, 5))})).build();
         }, false, false, false},
        {"the last note on the string decides", [&] {
             return TrackBuilder().bar().beat(played(2, {hammer(tab(1, 5))})).beat(played(2, {tab(1, 7)})).build();
         }, false, false, false},
    };
    for (const Case& c : cases) {
        const Track track = c.make();
        const auto legato = incomingLegato(track.measures[0], 0, 1);
        ASSERT_EQ(legato.has_value(), c.found) << c.name;
        // Cases that expect no legato get this far with an empty result.
        if (legato) {
            EXPECT_EQ(legato->hammer, c.isHammer) << c.name;
            EXPECT_EQ(legato->slide, c.isSlide) << c.name;
        }
    }
}

// Both kinds start 2 right of the bar start at 100. Hammer ends stop 3 before the note at 130 and
// lie 5 below or above its y. Slides stop 7 before it and end at its y, starting 4 lower when
// coming from a lower fret and 4 higher when coming from a higher one.
TEST(Ties, IncomingLinesRunFromTheBarStart)
{
    EXPECT_EQ(incomingHammerEnds(100, 130, 50, true), QLineF(102, 55, 127, 55));
    EXPECT_EQ(incomingHammerEnds(100, 130, 50, false), QLineF(102, 45, 127, 45));
    EXPECT_EQ(incomingSlideLine(100, 130, 50, 3, 5, 4), QLineF(102, 54, 123, 50)) << "up to a higher fret";
    EXPECT_EQ(incomingSlideLine(100, 130, 50, 7, 5, 4), QLineF(102, 46, 123, 50)) << "down to a lower fret";
}

}
}
