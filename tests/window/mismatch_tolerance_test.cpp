/*
 * Checks how the flag that holds back a bar's duration warning passes from one score to the score
 * that replaces it. The tests set flags by hand on a previous and a next score, run
 * carryMismatchTolerance and read suppressMismatchWarning from the next score. One test varies the
 * old and new flags at the cursor's bar, the other the conditions under which nothing may be
 * carried.
 */
#include <gtest/gtest.h>

#include "model/score.h"
#include "tests/model/score_builder.h"
#include "window/files/mismatch_tolerance.h"

namespace {

using namespace tesk::testing;

// Two tracks, three bars, all complete.
tesk::Score threeBars()
{
    ScoreBuilder builder;
    builder.track();
    for (int bar = 0; bar < 3; ++bar)
        builder.bar().onTrack(0).beats(4, beat(duration(4), {note(1, 0)}));
    return tesk::Score(builder.document());
}

TEST(MismatchTolerance, TheBarUnderTheCursorKeepsItsWarningHeldBackAcrossUndo)
{
    const struct {
        const char* name;
        bool oldMismatch;
        bool oldTolerated;
        bool newMismatch;
        bool tolerated;
    } cases[] = {
        {"a bar that became right is not tolerated", true, true, false, false},
        {"mismatched before and tolerated stays tolerated", true, true, true, true},
        {"mismatched before and reported stays reported", true, false, true, false},
        {"not mismatched before: the new mismatch is tolerated", false, false, true, true},
    };
    for (const auto& c : cases) {
        tesk::Score previous = threeBars();
        tesk::Score next = threeBars();
        previous.tracks[1].measures[2].durationMismatch = c.oldMismatch;
        previous.tracks[1].measures[2].suppressMismatchWarning = c.oldTolerated;
        next.tracks[1].measures[2].durationMismatch = c.newMismatch;
        // The flag starts as the opposite of the expected result, so a call that leaves it
        // untouched fails in each row: the first row must clear a true, the last must set a false.
        next.tracks[1].measures[2].suppressMismatchWarning = !c.tolerated;
        tesk::overview::carryMismatchTolerance(&previous, next, 1, 2, 1, 2);
        EXPECT_EQ(next.tracks[1].measures[2].suppressMismatchWarning, c.tolerated) << c.name;
    }
}

TEST(MismatchTolerance, NothingCarriesWhenTheCursorIsElsewhereOrTheShapeChanged)
{
    // The previous bar is mismatched and tolerated, the state that does carry over in the test
    // above, so a flag that stays false is due to the cursor, the index or the shape.
    tesk::Score previous = threeBars();
    previous.tracks[1].measures[2].durationMismatch = true;
    previous.tracks[1].measures[2].suppressMismatchWarning = true;
    ScoreBuilder shorter;
    shorter.track();
    shorter.bar();
    const struct {
        const char* name;
        int cursorTrack;
        int cursorBar;
        int track;
        int bar;
    } cases[] = {
        {"cursor on another track", 0, 2, 1, 2},
        {"cursor in another bar", 1, 1, 1, 2},
        {"no cursor track", -1, 2, -1, 2},
        {"a bar past the score", 1, 5, 1, 5},
    };
    // In the last two rows cursor and target agree (-1 with -1, bar 5 with bar 5), so comparing
    // them is not enough: the indexes must also be checked against the score.
    for (const auto& c : cases) {
        tesk::Score next = threeBars();
        next.tracks[1].measures[2].durationMismatch = true;
        tesk::overview::carryMismatchTolerance(&previous, next, c.cursorTrack, c.cursorBar, c.track, c.bar);
        EXPECT_FALSE(next.tracks[1].measures[2].suppressMismatchWarning) << c.name;
    }
    // One bar against three: bar 0 exists in both scores and is under the cursor, yet nothing is
    // carried.
    tesk::Score other(shorter.document());
    other.tracks[1].measures[0].durationMismatch = true;
    tesk::overview::carryMismatchTolerance(&previous, other, 1, 0, 1, 0);
    EXPECT_FALSE(other.tracks[1].measures[0].suppressMismatchWarning) << "bar counts differ";
    tesk::overview::carryMismatchTolerance(nullptr, other, 1, 0, 1, 0);
    EXPECT_FALSE(other.tracks[1].measures[0].suppressMismatchWarning) << "no previous score";
}

}
