// Real rows too short for their tempo marks side by side: the marks take turns over two lines or more and read left
// to right in the order they are played, or, where they cannot take turns on as few lines as running on takes, run on
// line after line; never shared out over lines any other way, which reads in no order. The marks of a line stand on
// one baseline, and the row keeps room for every line, so that none stands over the row above, over the top of the
// page or of the screen, or on other ink. A row's staff stands on its page whatever its marks.
#include "counted_lines.h"
#include "page_ink.h"
#include "page_marks.h"
#include "painted_score.h"

#include "model/score.h"
#include "model/timeline.h"
#include "tests/model/score_builder.h"
#include "view/paint_tempo_marks.h"
#include "view/row_layout.h"
#include "view/tempo_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tesk::testing {
namespace {

// How a row's tempo marks are read: left to right whatever line each stands on, as marks taking turns read; either
// so or line after line, where the row tells which; or line after line from the lowest up, as marks running on read.
enum class Reading { InTurns, EitherWay, LineAfterLine };

// Whether `line` comes in `played` in its order, leaving out those on other lines.
bool inPlayedOrder(const std::vector<int>& line, const std::vector<int>& played)
{
    std::size_t at = 0;
    for (const int tempo : line) {
        while (at < played.size() && played[at] != tempo)
            ++at;
        if (at == played.size())
            return false;
        ++at;
    }
    return true;
}

// The tempo marks of bar `bar`'s row (1-based), with what a reader checks of them: read as `reading` says, they come
// in the order they are played; on no more lines than the count of the marks `names` and `played` (their names in
// the order they are played, none for a plain mark) make, or than running on line after line takes; no two of
// different lines at one left edge, but a mark wider than the staff, which starts at its start, and the marks of
// lines that read one after another, from the lowest up, as the lines of a table do. With `cut`, the row is taller
// than a page holds with all of its lines: the marks shown are those played first, the later ones left out.
void expectRaisedMarksRead(ScorePage& page, int bar, const std::vector<int>& played, Reading reading = Reading::InTurns,
                           const std::vector<QString>& names = {}, bool cut = false)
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
    const auto tempoOf = [](const PageMark& mark) {
        return mark.label.mid(mark.label.lastIndexOf('=') + 1).trimmed().toInt();
    };
    std::vector<PageMark> marks;
    for (const PageMark& mark : pageMarks(ink, scoreMarkTexts(*page.score))) {
        const double middle = mark.box.center().y();
        const bool opens =
            opening && std::abs(mark.box.left() - opening->x()) < 1 && tempoOf(mark) == page.score->tempo;
        if (mark.kind == "tempo mark" && middle > above && middle < row.staffTop && mark.box.right() > staffStart &&
            mark.box.left() < staffEnd && !opens)
            marks.push_back(mark);
    }
    std::sort(marks.begin(), marks.end(),
              [](const PageMark& a, const PageMark& b) { return a.box.left() < b.box.left(); });
    std::vector<int> read;
    for (const PageMark& mark : marks)
        read.push_back(tempoOf(mark));
    const std::vector<int> leftToRight = read;
    if (reading == Reading::InTurns) {
        EXPECT_EQ(read, played) << "read left to right, the marks come in the order they are played";
    } else if (cut) {
        std::vector<int> first(played.begin(), played.begin() + std::min(read.size(), played.size()));
        std::sort(read.begin(), read.end());
        std::sort(first.begin(), first.end());
        EXPECT_LT(read.size(), played.size()) << "the marks furthest from the staff are left out";
        EXPECT_GT(read.size(), played.size() / 4) << "a page holds more lines than that";
        EXPECT_EQ(read, first) << "the marks shown are those played first";
    } else {
        std::sort(read.begin(), read.end());
        std::vector<int> all = played;
        std::sort(all.begin(), all.end());
        EXPECT_EQ(read, all) << "every mark is there";
    }
    // The lines, from the lowest up, each read left to right.
    std::vector<std::vector<const PageMark*>> lines;
    std::vector<const PageMark*> byHeight;
    for (const PageMark& mark : marks)
        byHeight.push_back(&mark);
    std::stable_sort(byHeight.begin(), byHeight.end(),
                     [](const PageMark* a, const PageMark* b) { return a->baseline > b->baseline + 0.01; });
    for (const PageMark* mark : byHeight) {
        if (lines.empty() || std::abs(lines.back().front()->baseline - mark->baseline) > 0.01)
            lines.emplace_back();
        lines.back().push_back(mark);
    }
    for (const std::vector<const PageMark*>& line : lines) {
        std::vector<int> tempos;
        std::string text;
        for (const PageMark* mark : line) {
            tempos.push_back(tempoOf(*mark));
            text += " \"" + mark->label.toStdString() + "\"";
        }
        EXPECT_TRUE(inPlayedOrder(tempos, played)) << "the line" << text << " reads in the order they are played";
    }
    // Whether the lines read one after another, from the lowest up, as text: the marks so come in the order they are
    // played, as far as they are shown. A tempo may be played twice, so the marks are told apart by their place in
    // that reading rather than by their tempo.
    std::vector<int> asText;
    for (const std::vector<const PageMark*>& line : lines)
        for (const PageMark* mark : line)
            asText.push_back(tempoOf(*mark));
    const bool lineAfterLine =
        asText.size() <= played.size() && std::equal(asText.begin(), asText.end(), played.begin());
    if (reading == Reading::LineAfterLine) {
        EXPECT_TRUE(lineAfterLine) << "each line's marks are played after those of the line under it";
    }
    if (reading == Reading::EitherWay) {
        std::string lineTexts;
        for (const std::vector<const PageMark*>& line : lines) {
            lineTexts += "\n ";
            for (const PageMark* mark : line)
                lineTexts += " \"" + mark->label.toStdString() + "\"";
        }
        EXPECT_TRUE(leftToRight == played || lineAfterLine)
            << "read left to right across the lines, or line after line from the lowest up, the marks come in the "
               "order they are played; the lines from the lowest up:"
            << lineTexts;
    }
    if (!names.empty() && !cut) {
        const mixing::TempoTextMetrics metrics = mixing::tempoTextMetrics(page.musicFontFamily);
        std::vector<double> widths;
        for (std::size_t k = 0; k < played.size(); ++k)
            widths.push_back(mixing::tempoMarkWidth(metrics, names[k], false, played[k]));
        const double room = staffEnd - staffStart;
        EXPECT_LE(static_cast<int>(lines.size()), linesRunningOn(widths, mixing::markGap, room))
            << "no more lines than running on line after line takes";
    }
    const double staff = staffEnd - staffStart;
    for (std::size_t a = 0; a < lines.size() && !lineAfterLine; ++a)
        for (std::size_t b = a + 1; b < lines.size(); ++b)
            for (const PageMark* lower : lines[a])
                for (const PageMark* upper : lines[b]) {
                    const bool wide = lower->box.width() > staff || upper->box.width() > staff;
                    const double space = ink[upper->parts.front()].space;
                    EXPECT_TRUE(wide || std::abs(lower->box.left() - upper->box.left()) >= space)
                        << lower->label.toStdString() << " and " << upper->label.toStdString()
                        << " stand one over the other at one left edge, in a column";
                }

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
            // Piece by piece: a name's descender may stand over the note of the mark under it once it stands
            // beside the note, as the words of two lines do.
            for (const std::size_t part : mark.parts)
                for (const std::size_t otherPart : other.parts)
                    EXPECT_FALSE(ink[part].box.intersects(ink[otherPart].box))
                        << name << " meets " << other.label.toStdString();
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

// canon.gp5 with the `change`-th tempo change (from 0) from bar `firstBar` (1-based) on named `name`.
Json canonWithANamedChange(int firstBar, std::size_t change, const char* name)
{
    Json document = gp::readFile(corpusFolder() + "/gp5/canon.gp5");
    std::size_t seen = 0;
    Json& measures = document["song"]["tracks"][0]["measures"];
    for (std::size_t bar = static_cast<std::size_t>(firstBar - 1); bar < measures.size(); ++bar)
        for (Json& beat : measures[bar]["voices"][0]["beats"]) {
            if (!beat.contains("effect") || !beat["effect"].contains("mixTableChange"))
                continue;
            Json& mix = beat["effect"]["mixTableChange"];
            if (!mix.contains("tempo") || mix["tempo"].is_null())
                continue;
            if (seen++ == change)
                mix["tempoName"] = name;
        }
    EXPECT_GT(seen, change) << "bar " << firstBar << " on has a tempo change " << change;
    return document;
}

TEST(RaisedTempoPages, CanonsLastRowsWithANamedChangeStandOnNoMoreLinesThanTheyNeedAndInNoColumn)
{
    // Each name given in turn to each of the tempo changes over canon.gp5's last rows: where a name is too wide for
    // the marks to take turns on no more lines than running on takes, they run on line after line.
    const std::vector<int> lastSeven = {94, 100, 76, 90, 120, 85, 90};
    // Bar 220 changes to 94 and 100, bar 221 to 76 and bar 222 to 90, 120, 85 and 90: how many of the seven a row
    // from each bar holds.
    const std::map<int, std::ptrdiff_t> tempoChangesFrom = {{220, 7}, {221, 5}, {222, 4}};
    const char* const tempoNames[] = {"Fast", "Galloping", "In a High Speed Way", "Tempo primo", "Allegro con brio"};
    struct View {
        const char* name;
        int track;
        bool hideTab;
        ScreenLayout layout;
    };
    const View views[] = {
        {"fifth track", 4, false, ScreenLayout::Page},
        {"fifth track, the tablature hidden", 4, true, ScreenLayout::Page},
        {"ninth track", 8, false, ScreenLayout::Page},
        {"ninth track, the tablature hidden", 8, true, ScreenLayout::Page},
        {"eighth track, Vertical Screen 1000 wide", 7, false, ScreenLayout::Vertical},
    };
    for (const View& view : views) {
        // The row of the last bar, and the changes over it: the last seven from bar 220, the last four from 222.
        const auto plain = windowPage(std::make_shared<const Score>(gp::readFile(corpusFolder() + "/gp5/canon.gp5")),
                                      view.track, false, view.hideTab, view.layout);
        if (view.layout == ScreenLayout::Vertical) {
            plain->viewportWidth = 1000;
            plain->relayout(false);
        }
        const BarPlace last = barPlace(*plain, 224);
        ASSERT_NE(last.row, nullptr) << view.name;
        std::size_t rowIndex = 0;
        while (&plain->rows[rowIndex] != last.row)
            ++rowIndex;
        const int firstBar = plain->measureRows[rowIndex].front().bar + 1;
        ASSERT_TRUE(firstBar >= 220 && firstBar <= 222) << view.name << ": the last row starts at bar " << firstBar;
        const std::vector<int> played(lastSeven.end() - tempoChangesFrom.at(firstBar), lastSeven.end());
        for (const char* tempoName : tempoNames)
            for (std::size_t change = 0; change < played.size(); ++change) {
                SCOPED_TRACE(std::string(view.name) + ", change " + std::to_string(change + 1) + " named \"" +
                             tempoName + "\"");
                std::vector<QString> names(played.size());
                names[change] = QString::fromUtf8(tempoName);
                const auto score = std::make_shared<const Score>(canonWithANamedChange(firstBar, change, tempoName));
                const auto page = windowPage(score, view.track, false, view.hideTab, view.layout);
                if (view.layout == ScreenLayout::Vertical) {
                    page->viewportWidth = 1000;
                    page->relayout(false);
                }
                expectRaisedMarksRead(*page, firstBar, played, Reading::EitherWay, names);
            }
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
    std::vector<QString> names;
    for (std::size_t k = 0; k < 10; ++k) {
        Json change = tempoChange(100 + 2 * static_cast<int>(k));
        names.push_back(k % 2 == 0 ? QStringLiteral("Allegro con brio") : QStringLiteral("Fast"));
        change["tempoName"] = names.back().toStdString();
        (*beats[beats.size() - 10 + k])["effect"]["mixTableChange"] = change;
        played.push_back(100 + 2 * static_cast<int>(k));
    }
    const auto score = std::make_shared<const Score>(std::move(document));
    const auto page = windowPage(score, 0, false, false);
    // Read across their lines in turns, or line after line where turns would take more lines.
    expectRaisedMarksRead(*page, before->measureRows.front().front().bar + 1, played, Reading::EitherWay, names);
}


// fade-to-black.gp4 with bar 10 made a bar of `quarters` quarter notes filled on the first track by as many equal
// notes as `tempos` holds, each with a tempo change to its tempo, in the order they are played, named from `names` in
// turn.
Json aBarOfNamedChanges(int quarters, const std::vector<int>& tempos, const std::vector<const char*>& names)
{
    Json document = gp::readFile(corpusFolder() + "/gp4/fade-to-black.gp4");
    Json& song = document["song"];
    song["measureHeaders"][9]["timeSignature"]["numerator"] = quarters;
    song["measureHeaders"][9]["timeSignature"]["denominator"]["value"] = 4;
    const int length = 4 * static_cast<int>(tempos.size()) / quarters;
    for (std::size_t track = 0; track < song["tracks"].size(); ++track) {
        for (Json& voice : song["tracks"][track]["measures"][9]["voices"])
            voice["beats"] = Json::array();
        Json& beats = song["tracks"][track]["measures"][9]["voices"][0]["beats"];
        if (track > 0) {
            beats.push_back(rest(duration(1)));
            continue;
        }
        for (std::size_t k = 0; k < tempos.size(); ++k) {
            Json played = beat(duration(length), {note(1, 0)});
            Json change = tempoChange(tempos[k]);
            change["tempoName"] = names[k % names.size()];
            played["effect"]["mixTableChange"] = change;
            beats.push_back(std::move(played));
        }
    }
    editing::stampTimeline(document);
    return document;
}

// fade-to-black.gp4 with bar 10 made a 10/4 bar of 160 sixty-fourth notes on the first track, each with a tempo
// change, 60, 61, ... 219 in the order they are played, named from `names` in turn.
Json aBarOf160NamedChanges(const std::vector<const char*>& names)
{
    std::vector<int> tempos;
    for (int k = 0; k < 160; ++k)
        tempos.push_back(60 + k);
    return aBarOfNamedChanges(10, tempos, names);
}

TEST(RaisedTempoPages, ABarOf160NamedChangesStandsOnItsPage)
{
    // Named in turn, the marks run on line after line over bar 10, all of them on its page. All named "Allegro ma non
    // troppo e molto cantabile", two stand side by side: more lines than a page holds, of which those furthest from
    // the staff are left out, so that the staff and its notes still stand on the page.
    struct Case {
        const char* name;
        std::vector<const char*> names;
        bool cut;
    };
    const Case cases[] = {
        {"names in turn",
         {"Fast", "In a High Speed Way", "Allegro ma non troppo e molto cantabile", "rit.", "Moderato", "a tempo",
          "Tempo primo", "Slow"},
         false},
        {"all long names", {"Allegro ma non troppo e molto cantabile"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto score = std::make_shared<const Score>(aBarOf160NamedChanges(c.names));
        std::vector<int> played;
        std::vector<QString> names;
        for (int k = 0; k < 160; ++k) {
            played.push_back(60 + k);
            names.push_back(QString::fromUtf8(c.names[static_cast<std::size_t>(k) % c.names.size()]));
        }
        for (const bool printed : {false, true}) {
            SCOPED_TRACE(printed ? "printed" : "page view");
            const std::unique_ptr<ScorePage> page =
                printed ? printPage(score, 0, false) : windowPage(score, 0, false, false);
            const BarPlace place = barPlace(*page, 10);
            ASSERT_NE(place.row, nullptr);
            const QRectF sheet = page->pages.at(place.row->page);
            EXPECT_GE(place.row->top, sheet.top() + page->topMargin - 0.5) << "bar 10's row starts on its page";
            EXPECT_LE(place.row->tabTop + 5 * layout::rowTabLineSpacing, sheet.bottom() - page->bottomMargin + 0.5)
                << "bar 10's staves end on its page";
            expectRaisedMarksRead(*page, 10, played, Reading::LineAfterLine, names, c.cut);
        }
    }
}

// full-song.gp5 with seven tempo changes inside bar 96's one beat, as a file of a later version places them there,
// 60, 61, ... 66 in the order they are played, named from `names`.
Json sevenChangesInOneBeat(const std::vector<const char*>& names)
{
    Json document = gp::readFile(corpusFolder() + "/gp5/full-song.gp5");
    Json& beats = document["song"]["tracks"][0]["measures"][95]["voices"][0]["beats"];
    EXPECT_EQ(beats.size(), 1u) << "bar 96 holds one beat";
    Json change = tempoChange(60);
    change["tempoName"] = names[0];
    for (int k = 1; k < 7; ++k) {
        Json later = Json::object();
        later["_gpifOffset"] = 10 * k;
        later["tempo"] = mixItem(60 + k);
        later["tempoName"] = names[static_cast<std::size_t>(k)];
        change["_gpifLaterTempos"].push_back(std::move(later));
    }
    beats[0]["effect"]["mixTableChange"] = std::move(change);
    editing::stampTimeline(document);
    return document;
}

TEST(RaisedTempoPages, ACrowdedRowReadsAcrossItsLinesOrLineAfterLineInEveryView)
{
    // Lines each in the order the changes are played, but shared out so that the row read across its lines or line
    // after line comes in no order, are not set: where turns take more lines than running on, the marks run on.
    const std::vector<const char*> sevenNames = {"rit.", "Fast", "Slow", "Allegro ma non troppo e molto cantabile",
                                                 "In a High Speed Way", "Slow", "a tempo"};
    // A 5/4 bar of 40 named changes: 60, 67, 74, ... going back by 120 past 179, named in turn.
    const std::vector<const char*> inTurn = {"Fast", "In a High Speed Way", "Allegro ma non troppo e molto cantabile",
                                             "rit.", "Moderato", "a tempo", "Tempo primo", "Slow"};
    std::vector<int> forty;
    for (int k = 0, tempo = 60; k < 40; ++k, tempo = tempo + 7 > 179 ? tempo + 7 - 120 : tempo + 7)
        forty.push_back(tempo);
    std::vector<QString> fortyNames;
    for (std::size_t k = 0; k < forty.size(); ++k)
        fortyNames.push_back(QString::fromUtf8(inTurn[k % inTurn.size()]));
    std::vector<QString> sevenQNames;
    for (const char* name : sevenNames)
        sevenQNames.push_back(QString::fromUtf8(name));

    struct View {
        const char* name;
        ScreenLayout layout;
        bool multitrack;
        bool printed;
        double width;
    };
    const auto check = [](const std::shared_ptr<const Score>& score, const View& view, int bar,
                          const std::vector<int>& played, const std::vector<QString>& names) {
        SCOPED_TRACE(view.name);
        const std::unique_ptr<ScorePage> page = view.printed
                                                    ? printPage(score, 0, view.multitrack)
                                                    : windowPage(score, 0, false, false, view.layout, view.multitrack);
        if (!view.printed && view.width > 0) {
            page->viewportWidth = view.width;
            page->relayout(false);
        }
        expectRaisedMarksRead(*page, bar, played, Reading::EitherWay, names);
    };
    {
        SCOPED_TRACE("seven changes in bar 96's beat, the fourth named wider than the staff");
        const auto score = std::make_shared<const Score>(sevenChangesInOneBeat(sevenNames));
        for (const View& view : {View{"Vertical Screen 420 wide", ScreenLayout::Vertical, false, false, 420},
                                 View{"page view", ScreenLayout::Page, false, false, 0}})
            check(score, view, 96, {60, 61, 62, 63, 64, 65, 66}, sevenQNames);
    }
    {
        SCOPED_TRACE("a 5/4 bar of 40 named changes");
        const auto score = std::make_shared<const Score>(aBarOfNamedChanges(5, forty, inTurn));
        const View views[] = {
            {"page view", ScreenLayout::Page, false, false, 0},
            {"multitrack", ScreenLayout::Page, true, false, 0},
            {"printed", ScreenLayout::Page, false, true, 0},
            {"Vertical Screen 650 wide", ScreenLayout::Vertical, false, false, 650},
            {"Vertical Screen 700 wide", ScreenLayout::Vertical, false, false, 700},
            {"Vertical Screen 900 wide", ScreenLayout::Vertical, false, false, 900},
        };
        for (const View& view : views)
            check(score, view, 10, forty, fortyNames);
    }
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
