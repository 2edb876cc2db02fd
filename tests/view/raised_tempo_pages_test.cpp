// Real rows too short for their tempo marks side by side: the marks take turns over two lines or more and read left
// to right in the order they are played, the marks of a line stand on one baseline, and the row keeps room for every
// line, so that none stands over the row above, over the top of the page or of the screen, or on other ink.
#include "page_ink.h"
#include "page_marks.h"
#include "painted_score.h"

#include "model/score.h"
#include "model/timeline.h"
#include "tests/model/score_builder.h"
#include "view/paint_tempo_marks.h"
#include "view/row_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace tesk::testing {
namespace {

// The tempo marks of bar `bar`'s row (1-based) read left to right, with what a reader checks of them.
void expectRaisedMarksRead(ScorePage& page, int bar, const std::vector<int>& played)
{
    const BarPlace place = barPlace(page, bar);
    ASSERT_NE(place.row, nullptr);
    const LayoutRow& row = *place.row;
    std::size_t index = 0;
    while (&page.rows[index] != &row)
        ++index;
    const std::vector<MeasureBox>& boxes = page.measureRows[index];
    const double staffStart = page.systemLeft + boxes.front().x;
    const double staffEnd = page.systemLeft + boxes.back().x + boxes.back().width;
    const QRectF sheet = page.pages.at(page.pagedLayout ? row.page : 0);

    const std::vector<PaintRecord> records = pageRecords(page, false);
    // pageRecords paints every page one under the other; the row's page is the one whose sheet holds it.
    const std::vector<Ink> ink = pageInk(records, page.paperColor, page.musicFontFamily);
    const InkGrid grid(ink);
    // The marks between the staff of the row above and the row's own, those that run onto the row above too; but
    // the song's opening mark, which heads the first row.
    double above = sheet.top();
    if (index > 0 && (!page.pagedLayout || page.rows[index - 1].page == row.page))
        above = page.rows[index - 1].staffTop;
    const std::optional<QPointF> opening = index == 0 ? painting::openingTempoMarkOrigin(page) : std::nullopt;
    std::vector<PageMark> marks;
    for (const PageMark& mark : pageMarks(ink, scoreMarkTexts(*page.score))) {
        const double middle = mark.box.center().y();
        if (mark.kind == "tempo mark" && middle > above && middle < row.staffTop && mark.box.right() > staffStart &&
            mark.box.left() < staffEnd && !(opening && std::abs(mark.box.left() - opening->x()) < 1))
            marks.push_back(mark);
    }
    std::sort(marks.begin(), marks.end(),
              [](const PageMark& a, const PageMark& b) { return a.box.left() < b.box.left(); });
    std::vector<int> read;
    for (const PageMark& mark : marks)
        read.push_back(mark.label.mid(mark.label.lastIndexOf('=') + 1).trimmed().toInt());
    EXPECT_EQ(read, played) << "read left to right, the marks come in the order they are played";

    const double top = page.pagedLayout ? sheet.top() + page.topMargin : sheet.top();
    for (const PageMark& mark : marks) {
        const std::string name = mark.label.toStdString();
        EXPECT_GE(mark.box.top(), row.top - 0.5) << name << " stands in its row's room, not over the row above";
        EXPECT_GE(mark.box.top(), top - 0.5) << name << " stands under the top of the page or the screen";
        EXPECT_GE(mark.box.left(), staffStart - 0.5) << name << " starts inside the staff";
        if (mark.box.width() <= staffEnd - staffStart) {
            EXPECT_LE(mark.box.right(), staffEnd + 0.5) << name << " ends inside the staff";
        }
        for (const PageMark& other : marks) {
            if (&other == &mark)
                continue;
            EXPECT_FALSE(mark.box.intersects(other.box)) << name << " meets " << other.label.toStdString();
            const double step = std::abs(mark.baseline - other.baseline);
            EXPECT_TRUE(step < 0.01 || step > 10)
                << name << " and " << other.label.toStdString() << " stand " << step
                << " apart in height: on one line, or one clear over the other";
        }
    }
    // Nothing else stands on the marks: no text meets other ink there.
    for (const auto& [i, j] : textMeetings(records, ink, grid))
        for (const PageMark& mark : marks)
            for (const std::size_t part : mark.parts)
                EXPECT_TRUE(part != i && part != j)
                    << mark.label.toStdString() << " meets " << ink[part == i ? j : i].text.toStdString() << " "
                    << inkName(ink[part == i ? j : i]);
}

TEST(RaisedTempoPages, CanonsLastRowsReadTheirTempoChangesInTheOrderTheyArePlayed)
{
    // canon.gp5 changes its tempo seven times over bars 220 to 224, at 94, 100, 76, 90, 120, 85 and 90 beats a
    // minute, the last four over bars 222 to 224: the short last row of a track cannot hold them side by side.
    const std::vector<int> lastSeven = {94, 100, 76, 90, 120, 85, 90};
    const std::vector<int> lastFour = {90, 120, 85, 90};
    struct Case {
        const char* name;
        int track;
        bool hideNotation;
        bool hideTab;
        int firstBar;
        const std::vector<int>* played;
    };
    const Case cases[] = {
        {"ninth track", 8, false, false, 220, &lastSeven},
        {"ninth track, the notation hidden", 8, true, false, 220, &lastSeven},
        {"ninth track, the tablature hidden", 8, false, true, 220, &lastSeven},
        {"fifth track", 4, false, false, 222, &lastFour},
        {"fifth track, the notation hidden", 4, true, false, 222, &lastFour},
        {"fifth track, the tablature hidden", 4, false, true, 222, &lastFour},
    };
    const auto score = std::make_shared<const Score>(gp::readFile(corpusFolder() + "/gp5/canon.gp5"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto page = windowPage(score, c.track, c.hideNotation, c.hideTab);
        expectRaisedMarksRead(*page, c.firstBar, *c.played);
    }
    for (const int track : {4, 8}) {
        SCOPED_TRACE("printed, track " + std::to_string(track));
        PaintedScore printed = printCorpusScore("gp5/canon.gp5", track, false);
        expectRaisedMarksRead(*printed.page, track == 4 ? 222 : 220, track == 4 ? lastFour : lastSeven);
    }
}

// page-layout.gp with its bars 9 to 11 cut, so that bars 7 and 8 end it, and three tempo changes on each of them,
// all named "Allegro ma non troppo e molto cantabile", at 100, 104, ... 120 in the order they are played.
Json sixLongNamedChanges()
{
    Json document = gp::readFile(corpusFolder() + "/gp/page-layout.gp");
    Json& song = document["song"];
    for (int cut = 0; cut < 3; ++cut) {
        song["measureHeaders"].erase(8);
        for (Json& track : song["tracks"])
            track["measures"].erase(8);
    }
    editing::stampTimeline(document);
    int tempo = 100;
    for (const int bar : {6, 7}) {
        Json& beats = song["tracks"][0]["measures"][bar]["voices"][0]["beats"];
        EXPECT_GE(beats.size(), 3u);
        for (std::size_t beat = 0; beat < 3 && beat < beats.size(); ++beat, tempo += 4) {
            Json change = tempoChange(tempo);
            change["tempoName"] = "Allegro ma non troppo e molto cantabile";
            beats[beat]["effect"]["mixTableChange"] = change;
        }
    }
    return document;
}

TEST(RaisedTempoPages, SixLongNamedChangesStandOnLinesTheirRowMakesRoomFor)
{
    const std::vector<int> played = {100, 104, 108, 112, 116, 120};
    const auto score = std::make_shared<const Score>(sixLongNamedChanges());
    for (const ScreenLayout layout : {ScreenLayout::Page, ScreenLayout::Vertical}) {
        SCOPED_TRACE(layout == ScreenLayout::Page ? "page" : "vertical");
        const auto page = windowPage(score, 0, true, false, layout);
        expectRaisedMarksRead(*page, 7, played);
    }
}

TEST(RaisedTempoPages, TenNamedChangesOverTheEndOfARowStandOnLinesOfOneBaselineEach)
{
    // Ten tempo changes on the last ten beats of serenade.gp's first row, named in turn "Allegro con brio" and
    // "Fast", at 100, 102, ... 118 in the order they are played.
    Json document = gp::readFile(corpusFolder() + "/gp/serenade.gp");
    const auto plain = std::make_shared<const Score>(Json(document));
    const auto before = windowPage(plain, 0, false, false);
    ASSERT_FALSE(before->measureRows.empty());
    std::vector<Json*> beats;
    for (const MeasureBox& box : before->measureRows.front())
        for (Json& beat : document["song"]["tracks"][0]["measures"][box.bar]["voices"][0]["beats"])
            beats.push_back(&beat);
    ASSERT_GE(beats.size(), 10u);
    std::vector<int> played;
    for (std::size_t k = 0; k < 10; ++k) {
        Json change = tempoChange(100 + 2 * static_cast<int>(k));
        change["tempoName"] = k % 2 == 0 ? "Allegro con brio" : "Fast";
        (*beats[beats.size() - 10 + k])["effect"]["mixTableChange"] = change;
        played.push_back(100 + 2 * static_cast<int>(k));
    }
    const auto score = std::make_shared<const Score>(std::move(document));
    const auto page = windowPage(score, 0, false, false);
    expectRaisedMarksRead(*page, before->measureRows.front().front().bar + 1, played);
}


TEST(RaisedTempoPages, MixTableIconsTooManyForTheirRowStandOnLinesItMakesRoomFor)
{
    // A volume change on every beat of serenade.gp's first row in every track, for all tracks but in the first: 55
    // icons over the first track's row, too many for it side by side.
    Json document = gp::readFile(corpusFolder() + "/gp/serenade.gp");
    const auto plain = std::make_shared<const Score>(Json(document));
    const auto before = windowPage(plain, 0, false, false);
    ASSERT_FALSE(before->measureRows.empty());
    Json& tracks = document["song"]["tracks"];
    for (std::size_t track = 0; track < tracks.size(); ++track)
        for (const MeasureBox& box : before->measureRows.front())
            for (Json& beat : tracks[track]["measures"][box.bar]["voices"][0]["beats"]) {
                Json change = kind("MixTableChange");
                change["volume"] = mixItem(10, track > 0);
                beat["effect"]["mixTableChange"] = change;
            }
    const auto score = std::make_shared<const Score>(std::move(document));
    struct Case {
        const char* name;
        bool hideNotation;
        bool hideTab;
    };
    for (const Case& c : {Case{"both staves", false, false}, Case{"the notation hidden", true, false},
                          Case{"the tablature hidden", false, true}}) {
        SCOPED_TRACE(c.name);
        const auto page = windowPage(score, 0, c.hideNotation, c.hideTab);
        const LayoutRow& row = page->rows.front();
        std::vector<QRectF> icons;
        for (const PaintRecord& record : pageRecords(*page))
            if (record.kind == PaintRecord::Pixmap && record.bounds.top() >= row.top - 200 &&
                record.bounds.bottom() <= row.bottom)
                icons.push_back(record.bounds);
        ASSERT_EQ(icons.size(), 55u);
        // Under the notation the icons stand between the staves; over the tablature alone, over its top line.
        const double floor = c.hideNotation ? row.staffTop : c.hideTab ? row.bottom : row.tabTop;
        for (std::size_t i = 0; i < icons.size(); ++i) {
            EXPECT_GE(icons[i].top(), row.top) << "icon " << i << " stands in its row's room";
            EXPECT_LE(icons[i].bottom(), floor) << "icon " << i << " stands over the tablature";
            if (!c.hideNotation) {
                EXPECT_GE(icons[i].top(), row.staffTop + layout::staffHeight)
                    << "icon " << i << " stands under the notation";
            }
            for (std::size_t j = i + 1; j < icons.size(); ++j)
                EXPECT_FALSE(icons[i].intersects(icons[j])) << "icons " << i << " and " << j << " meet";
        }
    }
}

}
}
