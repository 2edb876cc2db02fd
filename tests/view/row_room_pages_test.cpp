// A row keeps room for every mark it holds: what it paints over its staves, lifted or not, stays clear of the row
// above it.
#include "painted_score.h"
#include "same_layout.h"

#include "view/row_ink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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


// The boxes of the texts painted with exactly `text`, top to bottom.
std::vector<QRectF> textBoxes(const std::vector<PaintRecord>& records, const QString& text)
{
    std::vector<QRectF> boxes;
    for (const PaintRecord& record : records)
        if (record.kind == PaintRecord::Text && record.text == text)
            boxes.push_back(textBox(record));
    std::sort(boxes.begin(), boxes.end(), [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); });
    return boxes;
}

const QString minus = QString::fromUtf8("\u2212");

// With the tablature hidden a "let ring" stands just under its notes, as low as the notes under its own width
// need: a tremolo bar dipping elsewhere in the row does not move it. tremolo-vibrato.gp's "let ring" over bar 3
// stands about 20 under the staff, whatever bar 6's dip; on a dipping note it stands under the dip's amount.
TEST(RowRoomPages, AMarkUnderTheNotationAloneGoesDownOnlyForADipUnderItsWidth)
{
    const auto score = std::make_shared<const Score>(gp::readFile(corpusFolder() + "/gp/tremolo-vibrato.gp"));
    for (const ScreenLayout layout : {ScreenLayout::Page, ScreenLayout::Vertical}) {
        SCOPED_TRACE(layout == ScreenLayout::Page ? "page" : "vertical");
        const std::unique_ptr<ScorePage> page = windowPage(score, 0, false, true, layout);
        ASSERT_EQ(page->layoutError, "");
        const std::vector<QRectF> labels = textBoxes(pageRecords(*page), QStringLiteral("let ring"));
        ASSERT_EQ(labels.size(), 1u);
        const BarPlace bar3 = barPlace(*page, 3);
        ASSERT_NE(bar3.row, nullptr);
        EXPECT_GT(labels.front().left(), bar3.left - 10);
        EXPECT_LT(labels.front().left(), bar3.right);
        // Bar 3's half note stands on the staff: the label stands just under its bottom line.
        const double staffBottom = bar3.row->staffTop + 4 * 5.858267784118652;
        EXPECT_GT(labels.front().top(), staffBottom);
        EXPECT_LT(labels.front().bottom(), staffBottom + 24) << "the label hangs far under its notes";
    }

    // A whole note let ring and dipped by a whole tone: its label stands under the dip's amount, in its row.
    const auto dipping = secondSystemOpeningWith(
        [](Beat& beat) {
            beat.notes.front().letRing = true;
            beat.tremoloBar = {{0, 0, false}, {6, -8, false}, {12, 0, false}};
        },
        true);
    ScorePage page;
    page.musicFontFamily = musicFamily();
    page.pagedLayout = false;
    page.verticalLayout = true;
    page.hideTab = true;
    page.setScore(dipping);
    page.relayout(false);
    ASSERT_EQ(page.rows.size(), 2u);
    const std::vector<PaintRecord> records = pageRecords(page);
    const std::vector<QRectF> labels = textBoxes(records, QStringLiteral("let ring"));
    const std::vector<QRectF> amounts = textBoxes(records, minus + QStringLiteral("2"));
    ASSERT_EQ(labels.size(), 1u);
    ASSERT_EQ(amounts.size(), 1u);
    EXPECT_GE(labels.front().top(), amounts.front().bottom() + 2) << "the label meets the dip's amount";
    EXPECT_LE(labels.front().bottom(), page.rows[1].top) << "the label hangs into the next system";
}

// A row keeps room for its dips once, as deep as they are drawn: the rows after effects.gp4's dive in bar 12 stand
// as far under its lowest amount, "-5 1/2", as where nothing made room for it, 40.7 to the next staff: the next
// row's label band, whose marks come down onto its staff and stand beside the dive, holds it. Nothing meets the
// amount.
TEST(RowRoomPages, TheRowsAfterADipStandUnderItsInkAsUnderAnyOther)
{
    const auto score = std::make_shared<const Score>(gp::readFile(corpusFolder() + "/gp4/effects.gp4"));
    {
        const std::unique_ptr<ScorePage> page = windowPage(score, 0, false, true);
        ASSERT_EQ(page->layoutError, "");
        const std::vector<PaintRecord> records = pageRecords(*page);
        const std::vector<QRectF> lowest = textBoxes(records, minus + QStringLiteral("5 1/2"));
        ASSERT_EQ(lowest.size(), 1u);
        const BarPlace bar12 = barPlace(*page, 12);
        const BarPlace bar18 = barPlace(*page, 18);
        ASSERT_NE(bar12.row, nullptr);
        ASSERT_NE(bar18.row, nullptr);
        ASSERT_EQ(bar18.row, bar12.row + 1) << "bar 18 opens the row after the dive";
        EXPECT_NEAR(bar18.row->staffTop - lowest.front().bottom(), 40.7, 1.5);
        const auto meeting = inkWithin(records, lowest.front().adjusted(-1, -1, 1, 1), [&](const PaintRecord& record) {
            return record.kind == PaintRecord::Text && record.text == minus + QStringLiteral("5 1/2");
        });
        for (const auto& [box, what] : meeting)
            ADD_FAILURE() << what << " meets the dive's lowest amount";
    }
}

}
}
