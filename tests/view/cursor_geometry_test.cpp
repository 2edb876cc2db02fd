/*
 * Checks where note heads, selections, the playhead and the edit cursor land on a laid-out page.
 * Most tests lay out a small score, set the page's cursor, selection or playback fields directly,
 * and compare the returned rectangles with the row and bar boxes the same layout produced. Bar
 * boxes are measured from the left edge of the system, so expected x values add systemLeft, the
 * box's x and a column. Ticks start at 960 and a 4/4 bar is 3840 long, so bar n, counted from 0,
 * begins at 960 + n * 3840.
 */
#include "view/cursor_geometry.h"

#include "input_page_fixture.h"
#include "view/stems.h"

#include <gtest/gtest.h>

namespace {

using namespace tesk::testing;
using tesk::engraving::noteClusters;
constexpr double s = 5.858267784118652;

// A percussion beat of drum keys (fret = key) on strings 1, 2, 3, ...
tesk::Track drumChord(std::initializer_list<int> keys, std::initializer_list<int> strings)
{
    // The string list is walked in step with the keys and must be at least as long; the two lists
    // pair up by position.
    TrackBuilder builder;
    builder.percussion().bar(4, 4);
    tesk::Beat beat = played(4, {});
    auto string = strings.begin();
    for (int key : keys)
        beat.notes.push_back(tab(*string++, key));
    builder.beat(beat);
    return builder.build();
}

TEST(NoteClusters, SecondsAlternateFromTheHeadOfTheHighestString)
{
    // Keys 45, 43 and 41 sit on steps 34, 33 and 32; the lowest head is on string 3.
    const tesk::Track track = drumChord({45, 43, 41}, {1, 2, 3});
    const tesk::Measure& bar = track.measures[0];
    // A reference into the track, since the cluster result is looked up by the addresses of these
    // very notes; a copied beat would find none.
    const tesk::Beat& beat = bar.beats[0];
    const auto layout = noteClusters(track, bar, beat, true, s, 0);
    // Each head lies a step from the next, so they can't all stand on one side. Counting up from
    // the lowest head, on string 3, it keeps its place, the middle one crosses and the top one is
    // back.
    EXPECT_FALSE(layout.displaced.at(&beat.notes[0]));
    EXPECT_TRUE(layout.displaced.at(&beat.notes[1])) << "the middle head moves across the stem";
    EXPECT_FALSE(layout.displaced.at(&beat.notes[2]));
    EXPECT_EQ(layout.stemNote, &beat.notes[2]);
    EXPECT_EQ(layout.outerNote, &beat.notes[2]);

    const auto down = noteClusters(track, bar, beat, false, s, 0);
    // Only the stem direction differs from the call above: the stem's note moves from the lowest
    // head to the top one.
    EXPECT_EQ(down.stemNote, &beat.notes[0]) << "stems down attach at the top head";
}

TEST(NoteClusters, UnisonsClusterAndThirdsDoNot)
{
    struct Case {
        const char* name;
        int upperKey, lowerKey;
        bool clustered;
    };
    // Keys 41 and 41 share a step and must part. Keys 45 and 41 are on steps 34 and 32, far enough
    // apart to stand in line.
    const Case cases[] = {{"unison", 41, 41, true}, {"third", 45, 41, false}};
    for (const Case& c : cases) {
        const tesk::Track track = drumChord({c.upperKey, c.lowerKey}, {1, 2});
        const tesk::Beat& beat = track.measures[0].beats[0];
        const auto layout = noteClusters(track, track.measures[0], beat, true, s, 0);
        // Adds the two flags, so it tells how many heads moved and leaves open which one.
        const int displaced = layout.displaced.at(&beat.notes[0]) + layout.displaced.at(&beat.notes[1]);
        EXPECT_EQ(displaced, c.clustered ? 1 : 0) << c.name;
    }
}

TEST(SystemRowSpan, BlocksOfRowsNeverCrossAPage)
{
    std::vector<LayoutRow> rows(6);
    const std::uint64_t pages[] = {0, 0, 1, 1, 1, 1};
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].page = pages[i];
    struct Case {
        int row, perSystem, first, last;
    };
    // Blocks are counted from row 0 through the whole score and then cut at page edges. With three
    // rows to a system, rows 0 to 2 form a block, but row 2 is on the next page: row 1 gets 0 to 1
    // and row 2 stands alone. Row 4 lies in the next block, 3 to 5, because the count doesn't
    // start again with the page.
    const Case cases[] = {{1, 3, 0, 1}, {2, 3, 2, 2}, {4, 3, 3, 5}, {5, 2, 4, 5}, {3, 1, 3, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(tesk::engraving::systemRowSpan(rows, c.row, c.perSystem), std::make_pair(c.first, c.last))
            << "row " << c.row << " of blocks of " << c.perSystem;
}

TEST(SelectionRects, DoNotDependOnDragDirection)
{
    auto page = laidOutPage({quarterBars(40)});
    // A bar index with a tick inside that bar: two points in the first bar, others in the middle,
    // and the last beat of bar 39. Every ordered pair is tried, a point with itself included.
    const SelectionPoint points[] = {{0, 960}, {0, 960 + 1920}, {3, 960 + 3 * 3840 + 960}, {17, 960 + 17 * 3840},
                                     {39, 960 + 39 * 3840 + 2880}};
    for (const SelectionPoint& a : points)
        for (const SelectionPoint& b : points)
            for (bool whole : {false, true})
                EXPECT_EQ(page->selectionRects(a.bar, a.tick, b.bar, b.tick, whole),
                          page->selectionRects(b.bar, b.tick, a.bar, a.tick, whole))
                    << a.bar << " to " << b.bar;
}

TEST(SelectionRects, InsideOneBarReachNineUnitsBeyondTheColumns)
{
    auto page = laidOutPage({quarterBars(8)});
    const MeasureBox& box = page->measureRows[0][1];
    const std::int64_t start = 960 + 3840;
    const double left = page->systemLeft + box.x;
    const auto rects = page->selectionRects(1, start + 960, 1, start + 1920, false);
    ASSERT_EQ(rects.size(), 1u);
    // The bar starts at tick 4800, and the selection runs from its second beat at 5760 to its
    // third at 6720. Each side goes 9 units past its column.
    EXPECT_DOUBLE_EQ(rects[0].left(), left + box.positions.at(start + 960) - 9.0);
    EXPECT_DOUBLE_EQ(rects[0].right(), left + box.positions.at(start + 1920) + 9.0);
    const double height = page->rowBottom(0) - page->rows[0].top;
    // The top inset is 0.15 of the row's height but at most 5, which is reached from a height of
    // about 33.3.
    EXPECT_DOUBLE_EQ(rects[0].top(), page->rows[0].top + std::min(0.15 * height, 5.0));

    // With whole bars asked for, the ticks inside the bar no longer matter: the box's own edges
    // are used, without the 9 units.
    const auto whole = page->selectionRects(1, start + 960, 1, start + 1920, true);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_DOUBLE_EQ(whole[0].left(), left);
    EXPECT_DOUBLE_EQ(whole[0].right(), left + box.width);
}

TEST(SelectionRects, OneRectanglePerRowCutAtPageBottoms)
{
    auto page = laidOutPage({quarterBars(160)});
    ASSERT_GT(page->pages.size(), 1u) << "the fixture must run over a page";
    const int last = 159;
    const auto rects = page->selectionRects(0, 960, last, 960 + last * 3840, true);
    ASSERT_EQ(rects.size(), page->rows.size());
    for (std::size_t r = 0; r < rects.size(); ++r) {
        const QRectF& pageRect = page->pages[page->rows[r].page];
        EXPECT_LE(rects[r].bottom(), pageRect.bottom() + 1e-9) << "row " << r;
        EXPECT_GE(rects[r].top(), page->rows[r].top) << "row " << r;
    }
    // Unlike the two ends of selectionRects, a tick range isn't put in order: an end before its
    // start gives nothing.
    EXPECT_TRUE(page->tickRangeRects(960 + 5 * 3840, 960 + 4 * 3840, false).empty()) << "a reversed tick range";
    EXPECT_EQ(page->tickRangeRects(960, 960 + last * 3840, true), rects);
}

TEST(SelectionRects, ARowReachingPastItsPageIsCutAtThePageBottom)
{
    auto page = laidOutPage({quarterBars(2)});
    const double pageBottom = page->pages[0].bottom();
    page->rows[0].bottom = pageBottom + 80.0; // as a row taller than the page that stands alone on it
    // The playhead has no rectangle without a playback tick.
    page->playbackTick = 960;
    for (bool paged : {true, false}) {
        page->pagedLayout = paged;
        // Only the paged layout cuts at the page; the continuous one lets the row run its full 80
        // units past it. The selection stops 5 short of that bottom, while the playhead goes right
        // down to it.
        const double bottom = paged ? pageBottom : pageBottom + 80.0;
        const auto rects = page->selectionRects(0, 960, 1, 960 + 3840, true);
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_DOUBLE_EQ(rects[0].bottom(), bottom - 5.0) << (paged ? "paged" : "continuous");
        EXPECT_DOUBLE_EQ(page->playheadRect().bottom(), bottom) << (paged ? "paged" : "continuous");
    }
}

TEST(PlayheadRect, StaysOnTheEarlierColumnAndSitsAtTheContentStartOfAnEmptyBar)
{
    TrackBuilder builder;
    builder.bar(4, 4).beat(played(2, {tab(1, 0)})).beat(played(2, {tab(1, 2)}));
    builder.bar(4, 4);
    auto page = laidOutPage({builder.build()});
    const MeasureBox& first = page->measureRows[0][0];
    const MeasureBox& empty = page->measureRows[0][1];
    struct Case {
        const char* name;
        std::int64_t tick;
        double x;
    };
    // The half notes start at 960 and 2880. Tick 1960 lies between them and still shows the first
    // column, as the playhead doesn't glide. The empty bar starts at 4800 and has no beat column
    // to stand on, so its content start is used.
    const Case cases[] = {
        {"on the first beat", 960, page->systemLeft + first.x + first.positions.at(960)},
        {"between the beats", 960 + 1000, page->systemLeft + first.x + first.positions.at(960)},
        {"on the second beat", 960 + 1920, page->systemLeft + first.x + first.positions.at(2880)},
        {"in an empty bar", 960 + 3840 + 100, page->systemLeft + empty.x + empty.contentStart},
    };
    // A negative tick means that nothing is playing.
    page->playbackTick = -1;
    EXPECT_TRUE(page->playheadRect().isNull());
    for (const Case& c : cases) {
        page->playbackTick = c.tick;
        const QRectF rect = page->playheadRect();
        EXPECT_DOUBLE_EQ(rect.center().x(), c.x) << c.name;
        EXPECT_DOUBLE_EQ(rect.width(), 8.0) << c.name;
        EXPECT_DOUBLE_EQ(rect.top(), page->rows[0].top) << c.name;
    }
}

TEST(PlayheadRect, SpansTheRowsOfAMultitrackSystem)
{
    auto page = laidOutPage({quarterBars(4), quarterBars(4, 1)}, true);
    ASSERT_EQ(page->layoutError, "");
    // Both tracks' four bars fit in one system, so the two rows are the two tracks and not two
    // systems.
    ASSERT_EQ(page->rows.size(), 2u);
    page->playbackTick = 960 + 3840;
    const QRectF rect = page->playheadRect();
    EXPECT_DOUBLE_EQ(rect.top(), page->rows[0].top);
    EXPECT_DOUBLE_EQ(rect.bottom(), page->rowBottom(1));
}

TEST(CursorRect, PastTheLastBeatSitsAtTheContentEndOrTheAppendColumn)
{
    TrackBuilder builder;
    builder.bar(4, 4).beat(played(2, {tab(1, 0)}));
    builder.bar(4, 4).beats(4, played(4, {tab(1, 0)}));
    auto page = laidOutPage({builder.build()});
    // A copy, because updateAppendCursor below lays the bar out again. The box is fetched anew
    // after that.
    const MeasureBox box = page->measureRows[0][0];
    page->setCursorVoice(0, 960 + 1920);
    // One past the bar's only beat: the half note ends at 2880 and nothing follows it.
    ASSERT_EQ(page->cursorBeat, 1);
    EXPECT_DOUBLE_EQ(page->cursorRect().x(), page->systemLeft + box.x + box.contentEnd - 8.0)
        << "no column at the tick until the append cursor is laid out";

    page->updateAppendCursor();
    ASSERT_EQ(page->layoutError, "");
    ASSERT_EQ(page->appendBar, 0);
    const MeasureBox& spaced = page->measureRows[0][0];
    ASSERT_TRUE(spaced.positions.count(960 + 1920)) << "the append rest gets a column";
    const QRectF rect = page->cursorRect();
    // The box is 16 by 14 with its middle on the column and on the top tab line, hence 8 to the
    // left and 7 up.
    EXPECT_DOUBLE_EQ(rect.x(), page->systemLeft + spaced.x + spaced.positions.at(960 + 1920) - 8.0);
    EXPECT_DOUBLE_EQ(rect.y(), page->rows[0].tabTop - 7.0);
    EXPECT_EQ(rect.size(), QSizeF(16.0, 14.0));
}

TEST(CursorRect, NotationBoxSurroundsTheCursorNoteAndIsTheCompanionOfTheTabCursor)
{
    auto page = laidOutPage({quarterBars(4)});
    page->cursorBar = 1;
    page->cursorBeat = 2;
    page->cursorString = 3;
    const QRectF notation = page->notationCursorRect();
    ASSERT_FALSE(notation.isEmpty());
    const tesk::Track& track = page->score->tracks[0];
    const tesk::Measure& bar = track.measures[1];
    const double noteY = page->rows[0].staffTop + tesk::engraving::noteStaffY(track, bar.beats[2].notes[0],
                                                                              bar.keyAccidentals, page->staffSpace, 0);
    const MeasureBox& box = page->measureRows[0][1];
    const double column = page->systemLeft + box.x + box.positions.at(bar.beats[2].start);
    EXPECT_TRUE(notation.contains(QPointF(notation.center().x(), noteY)));
    // The box needs only to lie near the column, within 15 units, since a note head is not centred
    // on it exactly.
    EXPECT_NEAR(notation.center().x(), column, 15.0);
    EXPECT_EQ(page->companionCursorRect(), notation);

    // Each condition that hides the box is set alone and undone before the next, so that every
    // null rectangle has one cause.
    page->cursorString = 1;
    EXPECT_TRUE(page->notationCursorRect().isNull()) << "no note on the cursor string";
    page->cursorString = 3;
    page->selectionActive = true;
    EXPECT_TRUE(page->notationCursorRect().isNull()) << "a range selection hides the note box";
    page->selectionActive = false;
    page->playbackTick = 960;
    EXPECT_TRUE(page->companionCursorRect().isNull()) << "no companion while playing";
}

}
