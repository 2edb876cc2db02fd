// A row keeps room for every mark it holds: what it paints over its staves, lifted or not, stays clear of the row
// above it.
#include "painted_score.h"
#include "same_layout.h"
#include "view_score_builder.h"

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
// row's label band, whose marks come down onto its staff and stand beside the dive, holds it. In the multitrack
// view bar 17 opens the next system, whose section marker over bar 18 stands under the dive's bar: that system
// stands right under the dive's ink, as a row does under any ink its marks stand under, and the room kept under
// the dive is not added to it. Nothing meets the amount.
TEST(RowRoomPages, TheRowsAfterADipStandUnderItsInkAsUnderAnyOther)
{
    const auto score = std::make_shared<const Score>(gp::readFile(corpusFolder() + "/gp4/effects.gp4"));
    const auto lowestAmount = [](const std::vector<PaintRecord>& records) {
        const std::vector<QRectF> lowest = textBoxes(records, minus + QStringLiteral("5 1/2"));
        EXPECT_EQ(lowest.size(), 1u);
        const QRectF amount = lowest.empty() ? QRectF() : lowest.front();
        const auto meeting = inkWithin(records, amount.adjusted(-1, -1, 1, 1), [&](const PaintRecord& record) {
            return record.kind == PaintRecord::Text && record.text == minus + QStringLiteral("5 1/2");
        });
        for (const auto& [box, what] : meeting)
            ADD_FAILURE() << what << " meets the dive's lowest amount";
        return amount;
    };
    {
        const std::unique_ptr<ScorePage> page = windowPage(score, 0, false, true);
        ASSERT_EQ(page->layoutError, "");
        const QRectF lowest = lowestAmount(pageRecords(*page));
        const BarPlace bar12 = barPlace(*page, 12);
        const BarPlace bar18 = barPlace(*page, 18);
        ASSERT_NE(bar12.row, nullptr);
        ASSERT_NE(bar18.row, nullptr);
        ASSERT_EQ(bar18.row, bar12.row + 1) << "bar 18 opens the row after the dive";
        EXPECT_NEAR(bar18.row->staffTop - lowest.bottom(), 40.7, 1.5);
    }
    {
        SCOPED_TRACE("multitrack");
        const std::unique_ptr<ScorePage> page = windowPage(score, 0, false, true, ScreenLayout::Page, true);
        ASSERT_EQ(page->layoutError, "");
        const QRectF lowest = lowestAmount(pageRecords(*page));
        const BarPlace bar12 = trackBarPlace(*page, 0, 12);
        const BarPlace bar17 = trackBarPlace(*page, 0, 17);
        const BarPlace bar18 = trackBarPlace(*page, 0, 18);
        ASSERT_NE(bar12.row, nullptr);
        ASSERT_NE(bar17.row, nullptr);
        ASSERT_EQ(bar17.row, bar12.row + 1) << "bar 17 opens the system after the dive";
        ASSERT_EQ(bar18.row, bar17.row);
        ASSERT_LT(bar18.left, bar12.right) << "the marker over bar 18 stands under the dive's bar";
        EXPECT_EQ(bar17.row->page, bar12.row->page);
        EXPECT_LE(bar17.row->top, lowest.bottom() + 3) << "the room under the dive is kept over the next system";
    }
}

// A one-track score of two systems, the first ending with a bar of a whole note that `shape` makes, the second
// opening with a section marker over a bar of quarters, under the first system's first bar.
std::shared_ptr<const Score> markerUnderTheBarBefore(const std::function<void(Beat&)>& shape)
{
    Beat whole = played(1, {tab(3, 10)});
    shape(whole);
    TrackBuilder builder;
    for (int b = 0; b < 4; ++b) {
        builder.bar().last().headerIndex = b;
        if (b == 1)
            builder.beat(whole);
        else
            builder.beats(4, played(4, {tab(3, 0)}));
    }
    builder.track().measures[1].lineBreak = 1;
    builder.track().measures[2].markerTitle = "Verse";
    return std::make_shared<const Score>(scoreOf({builder.build()}));
}

// With the tablature hidden, a whole note dipped by a whole tone hangs its dip and its amount under the first
// system's last bar, where the label band of the next system holds no mark: the next system's band holds the dip,
// so that system's staff stands as far under the first's as under the same note without its tremolo bar, on the
// track's own pages, in the multitrack view on pages, where systems go onto pages after they are laid out, and on
// the vertical screen.
TEST(RowRoomPages, TheSystemAfterADipStandsAsWithoutItWhereItsLabelBandHoldsIt)
{
    const auto dipped = markerUnderTheBarBefore(
        [](Beat& beat) { beat.tremoloBar = {{0, 0, false}, {6, -8, false}, {12, 0, false}}; });
    const auto plain = markerUnderTheBarBefore([](Beat&) {});
    struct Case {
        const char* name;
        ScreenLayout layout;
        bool multitrack;
    };
    const Case cases[] = {
        {"the track's pages", ScreenLayout::Page, false},
        {"multitrack pages", ScreenLayout::Page, true},
        {"multitrack vertical screen", ScreenLayout::Vertical, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<ScorePage> page = windowPage(dipped, 0, false, true, c.layout, c.multitrack);
        const std::unique_ptr<ScorePage> without = windowPage(plain, 0, false, true, c.layout, c.multitrack);
        ASSERT_EQ(page->layoutError, "");
        ASSERT_EQ(page->rows.size(), 2u) << "bar 3 opens the second system";
        ASSERT_EQ(without->rows.size(), 2u);
        const std::vector<QRectF> amounts = textBoxes(pageRecords(*page), minus + QStringLiteral("2"));
        ASSERT_EQ(amounts.size(), 1u);
        EXPECT_GT(amounts.front().left(), barPlace(*page, 3).right) << "the dip stands under the marker's bar";
        EXPECT_NEAR(page->rows[1].staffTop - page->rows[0].staffTop,
                    without->rows[1].staffTop - without->rows[0].staffTop, 0.01);
        EXPECT_LT(amounts.front().bottom(), page->rows[1].staffTop);
    }
}

}
}
