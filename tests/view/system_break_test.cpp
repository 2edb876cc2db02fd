// Breaking one track's bars into systems and justifying each system, from hand-made natural bar widths.
#include "gui_test_main.h"
#include "view_score_builder.h"

#include "view/measure_width.h"
#include "view/system_break.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tesk::engraving {
namespace {

using testing::played;
using testing::tab;
using testing::TrackBuilder;

// A natural bar: fixed room 20 (content starting at 20), one position, content of the given width.
BarSpacing naturalBar(int start, double content)
{
    // The fixed room lies wholly before the content, so a bar's natural width is 20 plus its
    // content. The position is relative to the content start, not to the bar's left edge.
    BarSpacing spacing;
    spacing.fixedWidth = 20;
    spacing.contentStart = 20;
    spacing.contentWidth = content;
    spacing.positions = {{start, 0.0}};
    return spacing;
}

// A cache that the layout takes as it is: every bar valid and built for the request's spacing.
SpacingCache filledCache(const Track& track, const std::vector<double>& contents)
{
    SpacingCache cache;
    // Each entry takes its start tick from the track's bar of the same index, so the contents must
    // not outnumber the bars.
    for (std::size_t i = 0; i < contents.size(); ++i)
        cache.bars.push_back(naturalBar(track.measures[i].start, contents[i]));
    cache.valid.assign(contents.size(), 1);
    // This has to equal the value that request() sets, or the cache would not match the spacing
    // asked for.
    cache.progressive = 0;
    return cache;
}

Track bars(int count, int notedBeats = 1)
{
    TrackBuilder b;
    // Twelve or more beats are written as sixteenths to fit the bar: 12 * 240 = 2880 of 3840
    // ticks, where twelve quarters would need 11520.
    for (int i = 0; i < count; ++i)
        b.bar().beats(notedBeats, played(notedBeats >= 12 ? 16 : 4, {tab(1, 0)}));
    return b.build();
}

TrackBarsRequest request(int width)
{
    // No music font is set here, since a filled cache leaves nothing to measure. A test that
    // starts from an empty cache sets one itself.
    TrackBarsRequest result;
    result.availableWidth = width;
    result.spacing.progressive = 0;
    return result;
}

std::vector<std::vector<int>> barsOf(const SystemLayout& layout)
{
    std::vector<std::vector<int>> result;
    for (const auto& system : layout.systems) {
        result.emplace_back();
        for (const MeasureBox& box : system)
            result.back().push_back(box.bar);
    }
    return result;
}

double systemWidth(const std::vector<MeasureBox>& system)
{
    // Box x counts from the system's left edge, so the right edge of the last box is the width of
    // the whole system.
    return system.empty() ? 0.0 : system.back().x + system.back().width;
}

TEST(SystemBreak, BarsGoIntoSystemsByWidthAndLineBreaks)
{
    // Fixed room counts in full and only content may shrink. Two bars need 40 + 0.88 * 160 =
    // 180.8, which fits 250 but not 170; a third raises it to 271.2. Dense bars, here twelve beats
    // each, need only 40 + 0.78 * 160 = 164.8 and do fit 170. Line break 1 ends the system after
    // its bar, and 2 holds the next bar even where the width would refuse it.
    struct Case {
        const char* name;
        int count;
        int notedBeats;
        std::function<void(Track&)> change;
        int width;
        std::vector<std::vector<int>> systems;
    };
    // Every bar is 100 wide: 20 fixed, 80 content.
    const Case cases[] = {
        {"bars fill a system while 88 % of their content fits", 3, 1, [](Track&) {}, 250, {{0, 1}, {2}}},
        {"a forced break ends a system that has room", 3, 1, [](Track& t) { t.measures[0].lineBreak = 1; }, 1000,
         {{0}, {1, 2}}},
        {"a prevented break keeps the next bar on the system", 3, 1, [](Track& t) { t.measures[1].lineBreak = 2; },
         250, {{0, 1, 2}}},
        {"dense bars may share a system at 78 %", 2, 12, [](Track&) {}, 170, {{0, 1}}},
        {"sparse bars need 88 %", 2, 1, [](Track&) {}, 170, {{0}, {1}}},
        {"a bar wider than the system stands alone", 2, 1, [](Track&) {}, 60, {{0}, {1}}},
    };
    for (const Case& c : cases) {
        Track track = bars(c.count, c.notedBeats);
        c.change(track);
        SpacingCache cache = filledCache(track, std::vector<double>(static_cast<std::size_t>(c.count), 80));
        const SystemLayout layout = layoutTrackBars(track, request(c.width), &cache);
        EXPECT_EQ(barsOf(layout), c.systems) << c.name;
        // The reported width never falls below 80, which shows in the case 60 wide.
        EXPECT_EQ(layout.width, std::max(c.width, 80)) << c.name;
    }
}

TEST(SystemBreak, SystemsAreJustifiedToTheWidthExceptAnUnderfullLastOne)
{
    // Two bars of 100 are stretched to 250 by growing their 160 of content to 210. The single bar
    // in 80 keeps its 20 fixed and shrinks its content from 80 to 60. A system that is alone is
    // also the last one, so it stays at 200 in a width of 1000.
    struct Case {
        const char* name;
        int count;
        int width;
        std::vector<double> systemWidths;
    };
    const Case cases[] = {
        {"a full system is stretched, the last keeps its natural width and opens with a clef", 3, 250,
         {250, 100 + clefRoom}},
        {"an overfull last system is compressed", 1, 80, {80}},
        {"one system alone is never stretched", 2, 1000, {200}},
    };
    for (const Case& c : cases) {
        const Track track = bars(c.count);
        SpacingCache cache = filledCache(track, std::vector<double>(static_cast<std::size_t>(c.count), 80));
        const SystemLayout layout = layoutTrackBars(track, request(c.width), &cache);
        // The loop indexes the expected widths by system, so a wrong count has to stop the test
        // here.
        ASSERT_EQ(layout.systems.size(), c.systemWidths.size()) << c.name;
        for (std::size_t i = 0; i < layout.systems.size(); ++i) {
            EXPECT_NEAR(systemWidth(layout.systems[i]), c.systemWidths[i], 1e-9) << c.name << ", system " << i;
            double x = 0;
            for (const MeasureBox& box : layout.systems[i]) {
                EXPECT_NEAR(box.x, x, 1e-9) << c.name << ": boxes touch end to end";
                // Only the first box of a later system carries the clef room. The test compares
                // addresses, so the loop must take its boxes by reference.
                const double opening = i > 0 && &box == &layout.systems[i].front() ? clefRoom : 0.0;
                EXPECT_NEAR(box.contentStart, 20 + opening, 1e-9) << c.name << ": fixed room keeps its size";
                x += box.width;
            }
        }
    }
}

TEST(SystemBreak, HorizontalLayoutIsOneUnstretchedSystem)
{
    Track track = bars(4);
    // A forced break that would split a wrapped layout after the second bar must have no effect
    // here.
    track.measures[1].lineBreak = 1;
    SpacingCache cache = filledCache(track, {80, 80, 80, 80});
    TrackBarsRequest horizontal = request(unlimitedWidth);
    horizontal.wrap = false;
    horizontal.horizontal = true;
    const SystemLayout layout = layoutTrackBars(track, horizontal, &cache);
    EXPECT_EQ(barsOf(layout), (std::vector<std::vector<int>>{{0, 1, 2, 3}}));
    // The width is the sum of the natural bars, 4 * 100, and not the available width.
    EXPECT_NEAR(layout.width, 400, 1e-9);
}

TEST(SystemBreak, CacheOnlySpacesWithoutBreaking)
{
    const Track track = bars(3);
    SpacingCache cache;
    TrackBarsRequest onlySpace = request(10);
    onlySpace.cacheOnly = true;
    // The cache starts empty, so the bars are really spaced and the font is needed.
    onlySpace.spacing.musicFont = testing::musicFamily();
    const SystemLayout layout = layoutTrackBars(track, onlySpace, &cache);
    EXPECT_TRUE(layout.systems.empty());
    // The requested 10 is raised to the same minimum of 80 as in a layout that breaks.
    EXPECT_EQ(layout.width, 80);
    EXPECT_EQ(cache.valid, (std::vector<std::uint8_t>{1, 1, 1}));
}

TEST(SystemBreak, MeasureBoxPlacesPositionsAfterTheFixedStart)
{
    const Track track = bars(1);
    BarSpacing spacing = naturalBar(track.measures[0].start, 80);
    spacing.positions[track.measures[0].start + 960] = 30;
    // Fixed room beyond the content start falls after the content: 27 - 20 leaves 7 there. The
    // content ends at 20 + 80 = 100, the box at 107, and the position 30 moves to 20 + 30 = 50.
    spacing.fixedWidth = 27;
    spacing.dottedTuplets = {{1200, 480}};
    const MeasureBox box = measureBox(track.measures[0], 0, spacing);
    EXPECT_EQ(box.bar, 0);
    EXPECT_DOUBLE_EQ(box.width, 107);
    EXPECT_DOUBLE_EQ(box.contentEnd, 100);
    EXPECT_DOUBLE_EQ(box.positions.at(track.measures[0].start + 960), 50);
    EXPECT_EQ(box.endTick, track.measures[0].start + 3840);
    EXPECT_EQ(box.dottedTuplets, spacing.dottedTuplets);
}

// Unlike the positions of a BarSpacing, these count from the box's left edge and already include
// the content start.
MeasureBox handBox(double contentStart, std::map<int, double> positions, double contentEnd, double width)
{
    MeasureBox box;
    box.contentStart = contentStart;
    box.positions = std::move(positions);
    box.contentEnd = contentEnd;
    box.width = width;
    return box;
}

TEST(Justification, LinearWithoutProgressiveScaling)
{
    struct Case {
        const char* name;
        double factor;
        double progressive;
    };
    for (const Case& c : {Case{"stretch", 2, 0}, Case{"compress", 0.5, 0}, Case{"compress ignores progressive", 0.5, 1}}) {
        // The first box has 40 of content and 20 fixed, the second 20 and 10. At factor 2 the
        // first content ends at 10 + 80 = 90, its box is 100 wide, and the second box moves to x =
        // 100 with a width of 50. At 0.5 the first box shrinks to 40.
        std::vector<MeasureBox> boxes{handBox(10, {{0, 10}, {960, 30}}, 50, 60), handBox(5, {{0, 5}}, 25, 30)};
        justifySystem(boxes, c.factor, c.progressive);
        EXPECT_NEAR(boxes[0].positions.at(960), 10 + 20 * c.factor, 1e-9) << c.name;
        EXPECT_NEAR(boxes[0].contentEnd, 10 + 40 * c.factor, 1e-9) << c.name;
        EXPECT_NEAR(boxes[0].width, 20 + 40 * c.factor, 1e-9) << c.name;
        EXPECT_NEAR(boxes[1].x, boxes[0].width, 1e-9) << c.name;
        EXPECT_NEAR(boxes[1].width, 10 + 20 * c.factor, 1e-9) << c.name;
    }
}

TEST(Justification, ProgressiveScalingGivesShortGapsAMoreThanProportionalShare)
{
    // A quarter gap of 30 and a sixteenth gap of 10, then 10 of trailing content.
    std::vector<MeasureBox> boxes{handBox(10, {{0, 10}, {960, 40}, {1200, 50}}, 60, 70)};
    // The factor doubles the content from 50 to 100, and progressive scaling only decides how the
    // extra 50 is shared out.
    justifySystem(boxes, 2, 1.0);
    const auto& x = boxes[0].positions;
    const double quarterGrowth = (x.at(960) - x.at(0)) - 30;
    const double sixteenthGrowth = (x.at(1200) - x.at(960)) - 10;
    EXPECT_GT(sixteenthGrowth / quarterGrowth, 10.0 / 30.0);
    // The ratio of growths is the root of the ratio of natural gaps: sqrt(10 / 30) is about 0.577,
    // where a proportional share would give 0.333.
    EXPECT_NEAR(sixteenthGrowth / quarterGrowth, std::sqrt(200.0) / std::sqrt(600.0), 1e-9);
    EXPECT_NEAR(boxes[0].contentEnd - boxes[0].contentStart, 100, 1e-9) << "the content grows by the factor";
    // The 10 before the content and the 10 after it stay, so the width is 20 + 100.
    EXPECT_NEAR(boxes[0].width, 120, 1e-9) << "the fixed part keeps its size";
    EXPECT_NEAR(x.at(0), 10, 1e-9) << "the first position sits at the content start";
}

}
}
