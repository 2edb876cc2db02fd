// Chord labels and beat texts over the staff, as a guitarist reads them: the chords of a line at one height, the
// texts over the staff wherever they find room, and above a chord diagram only where they stand over it.
#include "view/chord_label.h"
#include "view/row_marks.h"

#include "painted_score.h"
#include "view_score_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace tesk::testing {
namespace {

// A chord diagram over a row as the painter drew it: its grid's top line and its span.
struct DrawnDiagram {
    double top = 0;
    double left = 0;
    double right = 0;
};

// The diagrams drawn over the staff of a row: the five fret cells of a six-string grid are 28.35 wide and drawn
// with a 0.24 mm pen; the grid's highest line is its top.
std::vector<DrawnDiagram> diagramsOver(const PaintedScore& painted, const LayoutRow& row)
{
    std::map<long, DrawnDiagram> grids;
    for (const PaintRecord& record : painted.records) {
        if (record.kind != PaintRecord::Line || std::abs(record.line.dy()) > 0.01 ||
            std::abs(std::abs(record.line.dx()) - 28.346456692913385) > 0.05 ||
            std::abs(record.pen.widthF() - 0.9070866141732283) > 0.01)
            continue;
        const double y = record.line.y1();
        if (y < row.top || y > row.staffTop)
            continue;
        const double left = std::min(record.line.x1(), record.line.x2());
        const auto [found, added] = grids.try_emplace(std::lround(left * 10), DrawnDiagram{y, left, left + 28.35});
        found->second.top = std::min(found->second.top, y);
    }
    std::vector<DrawnDiagram> diagrams;
    for (const auto& [key, diagram] : grids)
        diagrams.push_back(diagram);
    return diagrams;
}

TEST(LabelLines, TheChordDiagramsOfALineStandAtOneHeight)
{
    struct Case {
        const char* file;
        int firstBar;
        int diagrams;  // as many as the line's bars hold chords
    };
    // fingering.gp: C, D, E and F over bars 1 to 4, then G, A and B over bars 5 to 7; chords.gp: eight chords
    // over bars 1 and 2.
    const Case cases[] = {{"gp/fingering.gp", 1, 4}, {"gp/fingering.gp", 5, 3}, {"gp/chords.gp", 1, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " from bar " + std::to_string(c.firstBar));
        const PaintedScore painted = paintCorpusScore(c.file);
        const BarPlace place = barPlace(*painted.page, c.firstBar);
        ASSERT_NE(place.row, nullptr);
        const std::vector<DrawnDiagram> diagrams = diagramsOver(painted, *place.row);
        ASSERT_EQ(diagrams.size(), static_cast<std::size_t>(c.diagrams));
        for (const DrawnDiagram& diagram : diagrams)
            EXPECT_NEAR(diagram.top, diagrams.front().top, 0.01) << "the diagram at x " << diagram.left;
    }
}

TEST(LabelLines, StrummingPatternsStandOnOneLineAboveTheDiagramsTheyMeet)
{
    // gp/rasgueado.gp, bars 1 to 5 on one line: a strumming pattern written over every beat; the two C chords of
    // bar 1, on its first two beats ("ii" and "mi"), have their diagrams in the score.
    const PaintedScore painted = paintCorpusScore("gp/rasgueado.gp");
    const ScorePage& page = *painted.page;
    const BarPlace first = barPlace(page, 1);
    const BarPlace fifth = barPlace(page, 5);
    ASSERT_NE(first.row, nullptr);
    ASSERT_EQ(first.row, fifth.row);
    const LayoutRow& row = *first.row;
    const std::vector<DrawnDiagram> diagrams = diagramsOver(painted, row);
    ASSERT_EQ(diagrams.size(), 2u);

    std::set<std::string> patterns;
    for (int bar = 0; bar < 5; ++bar)
        for (const Beat& beat : painted.score->tracks[0].measures[static_cast<std::size_t>(bar)].beats)
            if (!beat.text.empty())
                patterns.insert(beat.text);
    std::set<std::string> overDiagrams;
    std::vector<double> baselines;  // of the patterns that stand over no diagram
    std::map<std::string, double> baselineOf;
    for (const PaintRecord& record : painted.records) {
        const std::string text = record.text.toStdString();
        if (record.kind != PaintRecord::Text || !patterns.count(text) || record.bounds.y() < row.top ||
            record.bounds.y() > row.staffTop)
            continue;
        const QRectF box = textBox(record);
        baselineOf[text] = record.bounds.y();
        bool over = false;
        for (const DrawnDiagram& diagram : diagrams)
            if (box.right() > diagram.left - 2 && box.left() < diagram.right + 2) {
                over = true;
                overDiagrams.insert(text);
                // Above the diagram's name, which stands over its grid.
                EXPECT_LT(box.bottom(), diagram.top - 4.535433070866142 - 11.338582677165354) << '"' << text << '"';
            }
        if (!over)
            baselines.push_back(record.bounds.y());
    }
    EXPECT_EQ(overDiagrams, (std::set<std::string>{"ii", "mi"}));
    ASSERT_FALSE(baselines.empty());
    // The patterns, a beat or two apart, read as one line, on the line of those over the diagrams. A pattern that
    // would run into the one before it on the line (each "(anapaest)" into a "(triplet)") stands over the line;
    // none hangs under it.
    for (const char* text : {"ii", "mi", "ppp", "eamii", "peami", "mii (anapaest)", "ami (anapaest)"})
        ASSERT_TRUE(baselineOf.count(text)) << text;
    const double line = baselineOf["ii"];
    for (const char* text : {"mi", "ppp", "eamii", "peami", "mii (triplet)", "ami (triplet)"})
        EXPECT_NEAR(baselineOf[text], line, 0.05) << text;
    for (const auto& [text, baseline] : baselineOf) {
        if (text.find("(anapaest)") != std::string::npos) {
            EXPECT_LT(baseline, line - 10) << '"' << text << "\" over the line";
        }
    }
    for (const double baseline : baselines)
        EXPECT_LE(baseline, line + 0.05) << "a pattern under the line";
}

// The drawing calls of painting `exposed` of the laid-out page, in layout units.
std::vector<PaintRecord> paintedWithin(ScorePage& page, const QRectF& exposed)
{
    RecordingPaintDevice device(100000, 10000);
    {
        QPainter painter(&device);
        page.paintScore(painter, exposed);
    }
    return device.records();
}

// Four strummed quarters of C a bar, a C diagram over each bar's first beat; the bars given rise to a high C over
// the staff instead.
std::shared_ptr<Score> diagramChart(int bars, std::set<int> highBars = {})
{
    TrackBuilder builder;
    for (int bar = 0; bar < bars; ++bar) {
        const Beat low = played(4, {tab(2, 1), tab(3, 0), tab(4, 2), tab(5, 3)});
        builder.bar().beats(4, highBars.count(bar) ? played(4, {tab(1, 20)}) : low);
        builder.last().beats.front().chordName = "C";
        builder.last().beats.front().chord = Json{{"name", "C"}, {"strings", {0, 1, 0, 2, 3, -1}}, {"newFormat", true}};
    }
    auto score = std::make_shared<Score>(scoreOf({builder.build()}));
    score->document["song"]["tracks"][0]["settings"]["diagramsInScore"] = true;
    return score;
}

TEST(LabelLines, ARepaintOfTheHorizontalLayoutShowsTheChordLineWhereverItStarts)
{
    // Sixty bars on one line without end, whose chord labels are placed a stretch about a page wide at a time: the
    // high C of bar 58 holds its diagram up, and no other, which would stand far over the staff at its height.
    // Each diagram stands where it stands whichever end a repaint shows first.
    const auto heightsOf = [](const std::set<int>& highBars, bool endFirst) {
        ScorePage page;
        page.musicFontFamily = musicFamily();
        page.pagedLayout = false;
        page.horizontalLayout = true;
        page.setScore(diagramChart(60, highBars));
        page.relayout(false);
        EXPECT_EQ(page.layoutError, "");
        EXPECT_EQ(page.rows.size(), 1u);
        const double height = page.pages.front().height();
        const QRectF start(0, 0, 1366, height);
        const QRectF end(page.pages.front().right() - 1366, 0, 1366, height);
        std::map<long, double> heights; // each diagram's top over the staff, by its left edge
        for (const QRectF& exposed : endFirst ? std::vector<QRectF>{end, start} : std::vector<QRectF>{start, end}) {
            std::vector<PaintRecord> records = paintedWithin(page, exposed);
            PaintedScore painted;
            painted.records = std::move(records);
            const std::vector<DrawnDiagram> diagrams = diagramsOver(painted, page.rows.front());
            EXPECT_GT(diagrams.size(), 5u);
            for (const DrawnDiagram& diagram : diagrams)
                heights[std::lround(diagram.left)] = page.rows.front().staffTop - diagram.top;
        }
        return heights;
    };
    const std::map<long, double> low = heightsOf({}, false);
    ASSERT_FALSE(low.empty());
    for (const auto& [left, height] : low)
        EXPECT_NEAR(height, low.begin()->second, 0.01) << "the diagram at " << left;
    const std::map<long, double> high = heightsOf({57}, false);
    EXPECT_EQ(heightsOf({57}, true), high) << "the last bars painted first";
    ASSERT_EQ(high.size(), low.size());
    int raised = 0;
    for (const auto& [left, height] : high)
        if (height > low.begin()->second + 5)
            ++raised;
        else
            EXPECT_NEAR(height, low.begin()->second, 0.01) << "the diagram at " << left;
    EXPECT_EQ(raised, 1) << "the high C raises its own diagram";
}

TEST(LabelLines, ALineOfCloseTextsLongerThanTwoScreensGoesOnAtOneHeightPastWhereItsMarksArePlacedApart)
{
    // Forty bars on one line without end, a strumming pattern over every bar so close to the next that the line
    // of texts never leaves 60 units between them: its marks are still placed a stretch at a time, cut inside the
    // line. The high C of bar 3 holds its text up, and every text of the line with it, whichever end a repaint
    // shows first.
    const auto baselinesOf = [](bool endFirst, std::size_t& stretches) {
        TrackBuilder builder;
        for (int bar = 0; bar < 40; ++bar) {
            builder.bar().beats(4, played(4, {bar == 2 ? tab(1, 20) : tab(3, 0)}));
            builder.last().beats.front().text = "down down up up";
        }
        ScorePage page;
        page.musicFontFamily = musicFamily();
        page.pagedLayout = false;
        page.horizontalLayout = true;
        page.setScore(std::make_shared<Score>(scoreOf({builder.build()})));
        page.relayout(false);
        EXPECT_EQ(page.layoutError, "");
        const double height = page.pages.front().height();
        const QRectF start(0, 0, 1366, height);
        const QRectF end(page.pages.front().right() - 1366, 0, 1366, height);
        std::map<long, double> baselines; // each text's baseline, by its left edge
        for (const QRectF& exposed : endFirst ? std::vector<QRectF>{end, start} : std::vector<QRectF>{start, end})
            for (const PaintRecord& record : paintedWithin(page, exposed))
                if (record.kind == PaintRecord::Text && record.text == QLatin1String("down down up up"))
                    baselines[std::lround(record.bounds.x())] = record.bounds.y();
        stretches = painting::stretchEnds(page, 0).size() + 1;
        return baselines;
    };
    std::size_t stretches = 0;
    const std::map<long, double> fromStart = baselinesOf(false, stretches);
    EXPECT_GT(stretches, 2u) << "the line is placed a stretch at a time";
    ASSERT_GT(fromStart.size(), 10u);
    for (const auto& [left, baseline] : fromStart)
        EXPECT_NEAR(baseline, fromStart.begin()->second, 0.01) << "the text at " << left;
    EXPECT_EQ(baselinesOf(true, stretches), fromStart) << "the last bars painted first";
}

TEST(LabelLines, ABarEditedInPlaceShowsItsNewTextOnTheNextRepaint)
{
    // The window's one-bar edit: the caches learn of the new record while the slot holds the old one, the new one
    // is moved in and the page laid out again keeping what it can.
    const std::shared_ptr<Score> score = diagramChart(4);
    score->tracks[0].measures[1].beats.front().text = "D D U";
    ScorePage page;
    page.musicFontFamily = musicFamily();
    page.setScore(score);
    page.relayout(false);
    ASSERT_EQ(page.layoutError, "");
    const QRectF all = page.pages.front();
    const auto textsOf = [](const std::vector<PaintRecord>& records, const char* text) {
        std::vector<double> baselines;
        for (const PaintRecord& record : records)
            if (record.kind == PaintRecord::Text && record.text == QLatin1String(text))
                baselines.push_back(record.bounds.y());
        return baselines;
    };
    const std::vector<double> before = textsOf(paintedWithin(page, all), "D D U");
    ASSERT_EQ(before.size(), 1u);

    Measure& slot = score->tracks[0].measures[1];
    Measure edited = slot;
    edited.beats.front().text = "D U D U";
    page.dropMeasureCaches(0, slot, edited);
    slot = std::move(edited);
    page.invalidateBar(0, 1);
    const std::vector<PaintRecord> after = paintedWithin(page, all);
    EXPECT_TRUE(textsOf(after, "D D U").empty());
    const std::vector<double> replaced = textsOf(after, "D U D U");
    ASSERT_EQ(replaced.size(), 1u) << "the new text is drawn once";
    EXPECT_NEAR(replaced.front(), before.front(), 0.01) << "where the old one stood";
}

}
}
