// A row keeps room for every mark it holds: what it paints over its staves, lifted or not, stays clear of the row
// above it.
#include "painted_score.h"

#include "view/row_ink.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace tesk::testing {
namespace {

// Two systems of quarters on the G string, the second opening with bar 2, whose whole note `opening` shapes.
std::shared_ptr<const Score> secondSystemOpeningWith(const std::function<void(Beat&)>& opening)
{
    TrackBuilder builder;
    builder.bar().last().headerIndex = 0;
    builder.beats(4, played(4, {tab(3, 0)}));
    builder.last().lineBreak = 1;
    builder.bar().last().headerIndex = 1;
    Beat whole = played(1, {tab(3, 10)});
    opening(whole);
    builder.beat(whole);
    for (int b = 2; b < 4; ++b) {
        builder.bar().last().headerIndex = b;
        builder.beats(4, played(4, {tab(3, 0)}));
    }
    builder.track().measures[2].markerTitle = "Slides";
    return std::make_shared<const Score>(scoreOf({builder.build()}));
}

TEST(RowRoomPages, NoMarkOfARowReachesIntoTheRowAbove)
{
    // A tremolo bar rising six tones over the tablature: the vibrato line over the notation stands over its rise as
    // if it were drawn there, and the beat text and the next bar's section marker over the line.
    const std::vector<BendPoint> rise{{0, -4, false}, {6, 24, false}, {12, -2, false}};
    struct Case {
        const char* name;
        std::function<void(Beat&)> opening;
    };
    const Case cases[] = {
        {"a wide vibrato over a rising tremolo bar",
         [&](Beat& beat) {
             beat.vibrato = true;
             beat.tremoloBar = rise;
         }},
        {"a vibrato on its note",
         [&](Beat& beat) {
             beat.notes.front().vibrato = true;
             beat.tremoloBar = rise;
         }},
        {"the wide vibrato with a beat text over it",
         [&](Beat& beat) {
             beat.vibrato = true;
             beat.tremoloBar = rise;
             beat.text = "harm. at 12th fret, very long text here";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScorePage page;
        page.musicFontFamily = musicFamily();
        page.pagedLayout = false;
        page.verticalLayout = true;
        page.setScore(secondSystemOpeningWith(c.opening));
        page.relayout(false);
        ASSERT_EQ(page.layoutError, "");
        ASSERT_EQ(page.rows.size(), 2u) << "bar 2 opens the second system";
        const std::optional<layout::RowInk> above = layout::paintedRowInk(page, 0);
        const std::optional<layout::RowInk> below = layout::paintedRowInk(page, 1);
        ASSERT_TRUE(above && below);
        EXPECT_GE(below->top, above->bottom) << "the second system's marks reach into the first";
    }
}

}
}
