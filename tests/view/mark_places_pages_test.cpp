// Real pages where marks over the staff once stood on other marks or far from their bars: with the tablature
// hidden, faulty.gp's beat texts over its harmonics labels and those labels in one row over its ties, and the bend amounts of faulty.gp and canon.gp5 off the
// arrows of later beats and clear of the vibrato line over the bend; with the notation hidden, canon.gp5's tempo
// marks over bar 53 and the opening tempo mark of the vertical layout close to the first bar.
#include "page_ink.h"
#include "page_marks.h"
#include "painted_score.h"

#include "view/row_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace tesk::testing {
namespace {

// A corpus score laid out as the window shows it, painted page by page.
struct ShownScore {
    std::shared_ptr<const Score> score;
    std::unique_ptr<ScorePage> page;
};

ShownScore shown(const char* file, int track, bool hideNotation, bool hideTab, bool vertical = false)
{
    ShownScore view;
    view.score = std::make_shared<const Score>(gp::readFile(corpusFolder() + "/" + file));
    view.page = windowPage(view.score, track, hideNotation, hideTab,
                           vertical ? ScreenLayout::Vertical : ScreenLayout::Page);
    return view;
}

std::vector<PaintRecord> paintedSheet(ScorePage& page, std::size_t sheet)
{
    RecordingPaintDevice device(4000, 4000);
    device.keepOutlines(true);
    {
        QPainter painter(&device);
        page.paintScore(painter, page.pages.at(sheet));
    }
    return std::move(device.records());
}

TEST(MarkPlacesPages, TextsAndAmountsOverTheStaffMeetNoOtherInk)
{
    // Each text the page draws over its notes, with what must not meet anything.
    struct Case {
        const char* name;
        const char* file;
        int track;
        std::set<QString> texts;
    };
    const Case cases[] = {
        {"faulty.gp, whammy bar, tablature hidden: the beat texts over the harmonics labels", "gp/faulty.gp", 1,
         {"Whammy Down", "Whammy Up", "Up", "Down", "A.H."}},
        {"faulty.gp, first track, tablature hidden: the bend amounts beside the arrows of the next beats",
         "gp/faulty.gp", 0, {"1/2"}},
        {"canon.gp5, track 6, tablature hidden: bar 190's amounts under the vibrato over the bend", "gp5/canon.gp5",
         5, {"1 1/4", "1 1/2", "1 3/4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownScore view = shown(c.file, c.track, false, true);
        int looked = 0;
        for (std::size_t sheet = 0; sheet < view.page->pages.size(); ++sheet) {
            const std::vector<PaintRecord> records = paintedSheet(*view.page, sheet);
            const std::vector<Ink> ink = pageInk(records, view.page->paperColor, view.page->musicFontFamily);
            const InkGrid grid(ink);
            for (const Ink& item : ink)
                looked += item.kind == PaintRecord::Text && c.texts.count(item.text);
            for (const auto& [i, j] : textMeetings(records, ink, grid))
                if (c.texts.count(ink[i].text) || (ink[j].kind == PaintRecord::Text && c.texts.count(ink[j].text)))
                    ADD_FAILURE() << "page " << sheet << ": \"" << ink[i].text.toStdString() << "\" meets "
                                  << inkName(ink[j]);
        }
        EXPECT_GT(looked, 2) << "the texts were looked at";
    }
}

// The highest ink under a mark's own width on its page, as the corpus test measures it.
double gapUnder(const std::vector<PaintRecord>& records, ScorePage& page, const Score& score, const QString& label)
{
    const std::vector<Ink> ink = pageInk(records, page.paperColor, page.musicFontFamily);
    const InkGrid grid(ink);
    std::vector<PageMark> marks = pageMarks(ink, scoreMarkTexts(score));
    measureGaps(marks, ink, grid);
    for (const PageMark& mark : marks)
        if (mark.label.endsWith(label))
            return mark.gap;
    ADD_FAILURE() << "no mark " << label.toStdString();
    return 0;
}

TEST(MarkPlacesPages, TempoMarksStandByTheirBarsWithTheNotationHidden)
{
    {
        // canon.gp5, track 1, notation hidden: "♩ = 215 ♩ = 200" over bar 53 stood 74 over its number, over
        // bars 47 to 52 of the line above; now over its mix-table icons, close to its bar.
        ShownScore view = shown("gp5/canon.gp5", 0, true, false);
        const BarPlace bar = barPlace(*view.page, 53);
        ASSERT_NE(bar.row, nullptr);
        const std::vector<PaintRecord> records = paintedSheet(*view.page, bar.row->page);
        for (const char* tempo : {"= 215", "= 200"}) {
            const auto found = std::find_if(records.begin(), records.end(), [&](const PaintRecord& record) {
                return record.kind == PaintRecord::Text && record.text == QLatin1String(tempo) &&
                       record.bounds.y() > bar.row->top && record.bounds.y() < bar.row->staffTop;
            });
            ASSERT_NE(found, records.end()) << tempo;
            EXPECT_GT(found->bounds.y(), bar.row->staffTop - 45) << tempo << " stands near the tablature";
            EXPECT_LT(gapUnder(records, *view.page, *view.score, tempo), 16) << tempo;
        }
    }
    for (const char* file : {"gp/bends-2.gp", "gp/bends.gp", "gpx/bends.gpx"}) {
        // The vertical layout without notation: the opening "♩ = 120" stood 89 to 113 over bar 1's number.
        SCOPED_TRACE(file);
        ShownScore view = shown(file, 0, true, false, true);
        const std::vector<PaintRecord> records = paintedSheet(*view.page, 0);
        EXPECT_LT(gapUnder(records, *view.page, *view.score, "= 120"), 16);
    }
}

TEST(MarkPlacesPages, ATempoMarkOverAVibratoStandsTheGapClearOfItsWave)
{
    // canon.gp5, third track, bar 140: "♩ = 97" stood 0.8 over the wave of the vibrato of the chord under it, which
    // reads as touching it; it stands 3 clear of the wave, as a mark stands over any ink under it.
    ShownScore view = shown("gp5/canon.gp5", 2, false, false);
    const BarPlace bar = barPlace(*view.page, 140);
    ASSERT_NE(bar.row, nullptr);
    const std::vector<PaintRecord> records = paintedSheet(*view.page, bar.row->page);
    const std::vector<Ink> ink = pageInk(records, view.page->paperColor, view.page->musicFontFamily);
    const InkGrid grid(ink);
    std::vector<PageMark> marks = pageMarks(ink, scoreMarkTexts(*view.score));
    measureGaps(marks, ink, grid);
    const auto mark = std::find_if(marks.begin(), marks.end(), [&](const PageMark& found) {
        return found.label == QLatin1String("= 97") && found.box.left() > bar.left && found.box.left() < bar.right &&
               found.box.bottom() < bar.row->staffTop && found.box.bottom() > bar.row->top;
    });
    ASSERT_NE(mark, marks.end());
    EXPECT_NEAR(mark->gap, 3, 0.25) << "over " << mark->under;
}

TEST(MarkPlacesPages, HarmonicsLabelsOverTiedNotesStandInOneRowWithTheTablatureHidden)
{
    // faulty.gp's whammy-bar track, bars 20 to 22: notes tied on and held stand under "A.H." labels that stood 5 to
    // 13 units higher than those beside them, over a room kept for a tie rising far over its head; the labels stand
    // 2 clear of the ties as drawn, in one row with the others of their bar.
    ShownScore view = shown("gp/faulty.gp", 1, false, true);
    for (const int bar : {20, 21, 22}) {
        SCOPED_TRACE("bar " + std::to_string(bar));
        const BarPlace place = barPlace(*view.page, bar);
        ASSERT_NE(place.row, nullptr);
        std::set<double> baselines;
        for (const PaintRecord& record : paintedSheet(*view.page, place.row->page))
            if (record.kind == PaintRecord::Text && record.text == QLatin1String("A.H.") &&
                record.bounds.y() > place.row->top && record.bounds.y() < place.row->staffTop &&
                record.bounds.x() > place.left && record.bounds.x() < place.right)
                baselines.insert(std::round(record.bounds.y() * 10) / 10);
        ASSERT_FALSE(baselines.empty());
        EXPECT_EQ(baselines.size(), 1u) << "the bar's labels stand at " << baselines.size() << " heights, from "
                                        << *baselines.begin() << " to " << *baselines.rbegin();
    }
}

// Mix-table icons over the tablature alone come down with the marks: they are found where they are drawn.
TEST(MarkPlacesPages, AMixTableIconIsFoundWhereItIsDrawn)
{
    ShownScore view = shown("gp5/canon.gp5", 0, true, false);
    ScorePage& page = *view.page;
    const BarPlace bar = barPlace(page, 53);
    ASSERT_NE(bar.row, nullptr);
    paintedSheet(page, bar.row->page);
    std::size_t moved = 0;
    for (std::size_t i = 0; i < page.mixMarkers.size(); ++i) {
        const QRectF drawn = painting::shownIconRect(page, i);
        if (page.mixMarkers[i].page != static_cast<std::int64_t>(bar.row->page) || drawn == page.mixMarkers[i].rect)
            continue;
        ++moved;
        const QPointF centre = drawn.center() * page.layoutScale() + QPointF(page.screenMargin(), page.screenMargin());
        EXPECT_EQ(page.mixMarkerAt(centre), static_cast<int>(i));
    }
    EXPECT_GT(moved, 0u) << "icons over the tablature come down to their bars";
}

}
}
