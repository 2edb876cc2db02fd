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

// Two systems of quarters on the G string, the second opening with bar 2, whose whole note `opening` shapes; with
// `first`, the first system's bar 1 is that whole note instead.
std::shared_ptr<const Score> secondSystemOpeningWith(const std::function<void(Beat&)>& opening, bool first = false)
{
    Beat whole = played(1, {tab(3, 10)});
    opening(whole);
    TrackBuilder builder;
    builder.bar().last().headerIndex = 0;
    if (first)
        builder.beat(whole);
    else
        builder.beats(4, played(4, {tab(3, 0)}));
    builder.last().lineBreak = 1;
    builder.bar().last().headerIndex = 1;
    if (first)
        builder.beats(4, played(4, {tab(3, 0)}));
    else
        builder.beat(whole);
    for (int b = 2; b < 4; ++b) {
        builder.bar().last().headerIndex = b;
        builder.beats(4, played(4, {tab(3, 0)}));
    }
    builder.track().measures[2].markerTitle = "Slides";
    return std::make_shared<const Score>(scoreOf({builder.build()}));
}

// How far a bar number stands over its row's top at most.
constexpr double barNumberReach = 16;

TEST(RowRoomPages, NoMarkOfARowReachesIntoTheRowAbove)
{
    // A tremolo bar rising six tones over the tablature: the vibrato line over the notation stands over its rise as
    // if it were drawn there, and the beat text and the next bar's section marker over the line.
    const std::vector<BendPoint> rise{{0, -4, false}, {6, 24, false}, {12, -2, false}};
    struct Case {
        const char* name;
        std::function<void(Beat&)> opening;
        bool hideNotation = false;
        bool hideTab = false;
        bool first = false; // the shaped note opens the first system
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
        // Beside a hidden staff a tremolo bar is drawn from the other: over the tablature alone its rise reaches
        // over the tablature's top line, under the notation alone its dip and amounts hang far under the staff.
        {"a tremolo bar rising over the tablature alone", [&](Beat& beat) { beat.tremoloBar = rise; }, true, false},
        {"a tremolo bar dipping under the notation alone",
         [](Beat& beat) { beat.tremoloBar = {{0, 0, false}, {6, -22, false}, {12, 0, false}}; }, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScorePage page;
        page.musicFontFamily = musicFamily();
        page.pagedLayout = false;
        page.verticalLayout = true;
        page.hideNotation = c.hideNotation;
        page.hideTab = c.hideTab;
        page.setScore(secondSystemOpeningWith(c.opening, c.first));
        page.relayout(false);
        ASSERT_EQ(page.layoutError, "");
        ASSERT_EQ(page.rows.size(), 2u) << "bar 2 opens the second system";
        const std::optional<layout::RowInk> above = layout::paintedRowInk(page, 0);
        const std::optional<layout::RowInk> below = layout::paintedRowInk(page, 1);
        ASSERT_TRUE(above && below);
        EXPECT_GE(below->top, above->bottom) << "the two systems' marks reach into each other";
        // Nothing of a row but its bar numbers reaches over its top, and nothing under its bottom.
        EXPECT_GE(below->top, page.rows[1].top - barNumberReach) << "the second system's marks reach into the first's";
        EXPECT_LE(above->bottom, page.rows[1].top) << "the first system's marks reach into the second's";
    }
}

}
}
