// The part of the page a relayout after a one-bar edit or its undo repaints: every pixel that changed lies inside it.
#include "input_page_fixture.h"

#include "view/repaint_area.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRegion>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace tesk::testing;

constexpr int barCount = 48;
constexpr int editedBar = 17;

// The page's bars (`count` of them) with bar `editedBar` built by `edited` instead of four quarters.
tesk::Track barsWith(const std::function<void(TrackBuilder&)>& edited, int count = barCount)
{
    TrackBuilder builder;
    for (int b = 0; b < count; ++b) {
        builder.bar(4, 4);
        if (b == editedBar)
            edited(builder);
        else
            builder.beats(4, played(4, {tab(2, b % 3)}));
    }
    tesk::Track track = builder.build();
    for (std::size_t b = 0; b < track.measures.size(); ++b)
        track.measures[b].headerIndex = static_cast<int>(b);
    return track;
}

// A laid-out page over a score the test may edit in place, as the edit path does.
struct EditablePage {
    std::shared_ptr<tesk::Score> score;
    std::unique_ptr<ScorePage> page = std::make_unique<ScorePage>();

    explicit EditablePage(tesk::Track track, bool hideTab = false)
        : score(std::make_shared<tesk::Score>(scoreWithTracks({std::move(track)})))
    {
        guiApplication();
        page->musicFontFamily = musicFamily();
        page->hideTab = hideTab;
        page->setScore(score);
        page->relayout(false);
    }

    // The edit path's order: the caches learn of the new record while the slot holds the old one.
    void replaceBar(tesk::Measure replacement)
    {
        tesk::Measure& slot = score->tracks[0].measures[editedBar];
        page->dropMeasureCaches(0, slot, replacement);
        slot = std::move(replacement);
    }
};

QImage painted(ScorePage& page)
{
    QImage image(page.size(), QImage::Format_RGB32);
    image.fill(Qt::red);
    page.render(&image);
    return image;
}

// The pixels that differ between the two pictures and lie outside the region; the first few, for the message.
std::string changedOutside(const QImage& before, const QImage& after, const QRegion& repainted, int& count)
{
    std::string where;
    count = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y) && !repainted.contains(QPoint(x, y)))
                if (++count <= 3)
                    where += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return where;
}

// The region the page asked to repaint, in widget pixels, as relayout hands it to update().
QRegion repaintedRegion(const ScorePage& page)
{
    QRegion region;
    for (const QRectF& area : page.repaintedAreas)
        region += page.toWidgetRect(area).toAlignedRect().adjusted(-2, -2, 2, 2);
    return page.repaintedAreas.empty() ? QRegion(page.rect()) : region;
}

TEST(RepaintArea, EveryPixelAOneBarEditChangesIsRepainted)
{
    struct Case {
        const char* name;
        std::function<void(TrackBuilder&)> edited;
        int cursorAfter;  // the bar of the cursor after the edit
        bool partial;     // whether only some rows are repainted
        std::function<void(TrackBuilder&)> original = [](TrackBuilder& b) {
            b.beats(4, played(4, {tab(2, editedBar % 3)}));
        };
        bool hideTab = false;
        int bars = barCount;
    };
    // With the tablature hidden a tremolo bar dips under the notation by its whole amount, with its amount under
    // it: a bar whose row already keeps room for as deep a dip keeps the row as it was. The bar opens its row, so
    // that the next row keeps the bar after it, on a page long enough for its rows to be a small part.
    const auto riseAndDip = [](int dip) {
        return [dip](TrackBuilder& b) {
            tesk::Beat rise = played(4, {tab(2, 0)});
            rise.tremoloBar = {{0, 0, false}, {4, 24, false}, {8, -12, false}, {12, 0, false}};
            tesk::Beat dipping = played(4, {tab(2, 0)});
            dipping.tremoloBar = {{0, 0, false}, {6, dip, false}, {12, 0, false}};
            b.beat(rise).beat(dipping).beats(4, played(8, {tab(2, 2)}));
        };
    };
    // Notes around the middle line keep every row's height, so that only the edited system changes.
    const Case cases[] = {
        {"another fret", [](TrackBuilder& b) { b.beats(4, played(4, {tab(2, 0)})); }, editedBar, true},
        {"eighths widen the bar within its system",
         [](TrackBuilder& b) {
             b.beats(2, played(4, {tab(2, 1)}));
             b.beats(2, played(8, {tab(2, 1)}));
             b.beats(1, played(4, {tab(2, 1)}));
         }, editedBar, true},
        {"a chord with a vibrato makes its row taller", [](TrackBuilder& b) {
             tesk::Beat chord = played(4, {tab(1, 3), tab(2, 5), tab(3, 5)});
             chord.vibrato = true;
             b.beats(4, chord);
         }, editedBar, false},
        {"the cursor moves on to a later system", [](TrackBuilder& b) { b.beats(4, played(4, {tab(2, 1)})); },
         editedBar + 12, true},
        {"thirty-seconds push bars into the next systems",
         [](TrackBuilder& b) { b.beats(32, played(32, {tab(1, 12)})); }, editedBar, false},
        {"a tremolo bar dipping three tones under its row instead of half a tone", riseAndDip(-12), editedBar, true,
         riseAndDip(-2), true, 2 * barCount},
    };
    for (const Case& c : cases) {
        EditablePage fixture(barsWith(c.original, c.bars), c.hideTab);
        ScorePage* page = fixture.page.get();
        ASSERT_EQ(page->layoutError, "") << c.name;
        page->cursorBar = editedBar;
        page->cursorBeat = 0;
        const QImage before = painted(*page);

        const tesk::Measure original = fixture.score->tracks[0].measures[editedBar];
        fixture.replaceBar(barsWith(c.edited, c.bars).measures[editedBar]);
        page->cursorBar = c.cursorAfter;
        page->invalidateBar(0, editedBar);
        ASSERT_EQ(page->layoutError, "") << c.name;

        const QRegion repainted = repaintedRegion(*page);
        EXPECT_EQ(!page->repaintedAreas.empty(), c.partial) << c.name;
        if (c.partial) {
            qint64 area = 0;
            for (const QRect& rect : repainted)
                area += qint64(rect.width()) * rect.height();
            EXPECT_LT(area, qint64(page->width()) * page->height() / 4) << c.name << ": bands, not the page";
        }

        const QImage after = painted(*page);
        ASSERT_EQ(before.size(), after.size()) << c.name;
        ASSERT_NE(before, after) << c.name << ": the edit shows";
        int outside = 0;
        const std::string where = changedOutside(before, after, repainted, outside);
        EXPECT_EQ(outside, 0) << c.name << ": changed pixels left unpainted at" << where;

        // Undo: the old record back and the cursor where it was; the page looks as before the edit.
        fixture.replaceBar(original);
        page->cursorBar = editedBar;
        page->invalidateBar(0, editedBar);
        const QImage undone = painted(*page);
        EXPECT_EQ(undone, before) << c.name << ": undo shows the page as it was";
        const std::string whereUndone = changedOutside(after, undone, repaintedRegion(*page), outside);
        EXPECT_EQ(outside, 0) << c.name << ": undo left changed pixels unpainted at" << whereUndone;
    }
}

TEST(RepaintArea, ASelectionOrAPlayheadRepaintsTheWholePage)
{
    struct Case {
        const char* name;
        std::function<void(ScorePage&)> set;
    };
    const Case cases[] = {
        {"a range selection", [](ScorePage& page) {
             page.selectionActive = true;
             page.selectionAnchor.bar = 2;
             page.selectionEnd.bar = 30;
         }},
        {"the playhead", [](ScorePage& page) { page.playbackTick = 960; }},
        {"the whole track laid out anew", [](ScorePage& page) { page.dropLayoutCaches(); }},
    };
    for (const Case& c : cases) {
        EditablePage fixture(barsWith([](TrackBuilder& b) { b.beats(4, played(4, {tab(3, 1)})); }));
        ScorePage* page = fixture.page.get();
        painted(*page);
        c.set(*page);
        tesk::Measure replacement = fixture.score->tracks[0].measures[editedBar];
        replacement.beats[0].notes[0].fret = 11;
        fixture.replaceBar(std::move(replacement));
        page->invalidateBar(0, editedBar);
        EXPECT_TRUE(page->repaintedAreas.empty()) << c.name;
    }
}

}
