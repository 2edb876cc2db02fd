// Where the piano roll scrolls to show a track's notes, worked out by hand from rows counted down from the top pitch.
#include <gtest/gtest.h>

#include "pianoroll/notes_in_sight.h"

namespace {

TEST(NotesInSight, TheNotesAreCentredOrTheirTopShownWhenTallerThanTheView)
{
    const struct {
        const char* name;
        std::vector<int> pitches;
        double rowHeight;
        int viewport;
        std::optional<int> value;
    } cases[] = {
        // Rows of 17 px from pitch 127: pitch 52 starts at 1275, pitch 40 ends at 1496; centred in 400 px.
        {"a guitar's low octave", {45, 40, 52, 47}, 17.0, 400, 1186},
        // Pitches 30 to 90 on rows of 10 px take 610 px: the highest one row below the top, at 370 - 10.
        {"taller than the view", {90, 30, 60}, 10.0, 200, 360},
        // The highest pitch's row cannot be centred above the first row.
        {"at the very top", {127}, 17.0, 400, 0},
        {"no notes", {}, 17.0, 400, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::pianoRoll::notesScrollValue(c.pitches, 127, c.rowHeight, c.viewport), c.value) << c.name;
}

}
