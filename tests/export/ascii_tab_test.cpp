// Plain-text tablature: the documented example byte for byte, the edge cases of blocks, widths and odd documents,
// and every track of the real scores.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

#include <string>
#include <vector>

#include "common/corpus_folder.h"
#include "export/ascii_tab.h"
#include "formats/gp/read_score.h"
#include "model/score_builder.h"

namespace {

using tesk::Json;
using namespace tesk::testing;

Json markerHeader(const char* title)
{
    Json header = kind("MeasureHeader");
    header["marker"] = Json{{"$type", "Marker"}, {"title", title}};
    return header;
}

Json exampleSong()
{
    ScoreBuilder builder;
    builder.bar(4, 4)
        .beat(beat(duration(4), {note(6, 3)}))
        .beat(beat(duration(8, true), {note(1, 12)}))
        .beat(beat(duration(2), {[] {
                   Json dead = note(5, 0);
                   dead["type"]["value"] = 3;
                   return dead;
               }()}));
    builder.lastHeader()["marker"] = Json{{"$type", "Marker"}, {"title", "Intro"}};
    Json song = builder.document()["song"];
    song["title"] = "Song";
    song["tracks"][0]["name"] = "Rivare";
    return song;
}

std::string rendered(const Json& song, int columns, bool rhythm, int track = 0)
{
    return tesk::asciiTab::render(song, track, columns, rhythm).toStdString();
}

// A song of one six-string track whose bars are given as lists of beats.
Json songOfBars(const std::vector<std::vector<Json>>& bars)
{
    ScoreBuilder builder;
    for (const auto& beats : bars) {
        builder.bar();
        for (const Json& each : beats)
            builder.beat(each);
    }
    Json song = builder.document()["song"];
    song["title"] = "T";
    song["tracks"][0]["name"] = "N";
    return song;
}

TEST(AsciiTab, DocumentedExampleByteForByte)
{
    EXPECT_EQ(rendered(exampleSong(), 80, true),
              "Song\nRivare\n\n[Intro]\n  4  8. 2   \ne|---12----|\nB|---------|\nG|---------|\nD|---------|\n"
              "A|------x--|\nE|3--------|\n\n");
}

struct AsciiCase {
    const char* name;
    Json song;
    int columns;
    bool rhythm;
    std::string expected;
};

std::string sixLines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

TEST(AsciiTab, EdgeCases)
{
    const Json quarterRest = rest(duration(4));
    const auto tie = [](int string, int fret) {
        Json tied = note(string, fret);
        tied["type"]["value"] = 2;
        return tied;
    };
    Json tiedSong = songOfBars({{beat(duration(4), {note(2, 5)}), beat(duration(4), {tie(2, 5)})}});
    // A tie after a rest, or at another fret, holds nothing: it is played as a new note, so it is written so.
    Json struckTies = songOfBars({{beat(duration(4), {tie(2, 5)}), beat(duration(4), {note(3, 2)}),
                                   beat(duration(4), {tie(3, 4)}), quarterRest, beat(duration(4), {tie(3, 4)})}});
    Json secondVoice = songOfBars({{beat(duration(4), {note(1, 1)})}});
    secondVoice["tracks"][0]["measures"][0]["voices"][1]["beats"].push_back(beat(duration(4), {note(2, 7)}));
    Json offString = songOfBars({{beat(duration(4), {note(7, 1), note(0, 2), note(3, 4)})}});
    Json wrongKinds = songOfBars({{beat(duration(4), {note(1, 1)})}});
    wrongKinds["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"][0]["string"] = "1";
    wrongKinds["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["duration"]["isDotted"] = 1;
    wrongKinds["tracks"][0]["measures"][0]["headerIndex"] = "zero";
    Json noStrings = songOfBars({{beat(duration(4), {note(1, 1)})}});
    noStrings["tracks"][0]["strings"] = Json::array();
    Json noMeasures = songOfBars({});
    Json markerFirst = songOfBars({{quarterRest}});
    markerFirst["measureHeaders"][0] = markerHeader("Verse");

    const std::vector<AsciiCase> cases{
        {"BarWithoutBeatsIsFourDashes", songOfBars({{}}), 80, true,
         "T\nN\n\n       \n" + sixLines({"e|----|", "B|----|", "G|----|", "D|----|", "A|----|", "E|----|"}) + "\n"},
        {"RestIsThreeDashesWithItsValue", songOfBars({{quarterRest}}), 80, true,
         "T\nN\n\n  4   \n" + sixLines({"e|---|", "B|---|", "G|---|", "D|---|", "A|---|", "E|---|"}) + "\n"},
        {"FretOfThreeDigitsWidensTheColumn", songOfBars({{beat(duration(4), {note(1, 100)})}}), 80, false,
         "T\nN\n\n" + sixLines({"e|100-|", "B|----|", "G|----|", "D|----|", "A|----|", "E|----|"}) + "\n"},
        // A tie is the held fret going on, not a vibrato.
        {"TiedNoteIsHeldAsADash", tiedSong, 80, false,
         "T\nN\n\n" + sixLines({"e|------|", "B|5-----|", "G|------|", "D|------|", "A|------|", "E|------|"}) + "\n"},
        {"TieThatHoldsNothingIsWrittenAsItsFret", struckTies, 80, false,
         "T\nN\n\n"
             + sixLines({"e|---------------|", "B|5--------------|", "G|---2--4-----4--|", "D|---------------|",
                         "A|---------------|", "E|---------------|"})
             + "\n"},
        {"BothVoicesAreWritten", secondVoice, 80, false,
         "T\nN\n\n" + sixLines({"e|1--|", "B|7--|", "G|---|", "D|---|", "A|---|", "E|---|"}) + "\n"},
        {"NotesOnMissingStringsAreLeftOut", offString, 80, false,
         "T\nN\n\n" + sixLines({"e|---|", "B|---|", "G|4--|", "D|---|", "A|---|", "E|---|"}) + "\n"},
        {"WrongKindsCountAsMissing", wrongKinds, 80, true,
         "T\nN\n\n  4   \n" + sixLines({"e|---|", "B|---|", "G|---|", "D|---|", "A|---|", "E|---|"}) + "\n"},
        {"TrackWithoutStringsGivesItsHeadingOnly", noStrings, 80, true, "T\nN\n\n"},
        {"TrackWithoutMeasuresEndsWithOneEmptyBlock", noMeasures, 80, false,
         "T\nN\n\n" + sixLines({"e|", "B|", "G|", "D|", "A|", "E|"}) + "\n"},
        {"MarkerOnTheFirstBarFollowsTheHeading", markerFirst, 80, false,
         "T\nN\n\n[Verse]\n" + sixLines({"e|---|", "B|---|", "G|---|", "D|---|", "A|---|", "E|---|"}) + "\n"},
    };
    for (const AsciiCase& c : cases)
        EXPECT_EQ(rendered(c.song, c.columns, c.rhythm), c.expected) << c.name;
}

// With 40 columns a block holding 21 characters on its first line takes a bar whose cell is 18 wide (the line
// ends at exactly 40) but not one 19 wide.
TEST(AsciiTab, BlocksBreakAtTheColumnLimit)
{
    const Json quarter = rest(duration(4)); // 3 wide
    const std::vector<Json> eighteen(6, quarter);
    // "e|" + 18 + "|" is 21 characters; a further 18 wide bar ends the line at exactly 40.
    const std::string fitting = rendered(songOfBars({eighteen, eighteen}), 40, false);
    EXPECT_NE(fitting.find("e|------------------|------------------|\n"), std::string::npos) << fitting;

    // Five rests and a fret of three digits (4 wide) make 19: the bar starts a new block.
    const std::vector<Json> nineteen{quarter, quarter, quarter, quarter, quarter, beat(duration(4), {note(1, 100)})};
    const std::string broken = rendered(songOfBars({eighteen, nineteen}), 40, false);
    EXPECT_NE(broken.find("e|------------------|\n"), std::string::npos) << broken;
    EXPECT_NE(broken.find("\n\ne|---------------100-|\n"), std::string::npos) << broken;
}

// Sixteen sixteenth rests (48 wide) cannot stand on one line of 40: the bar goes on in the next block, the first
// lines open at the break and holding twelve columns (38 characters, a thirteenth would pass 40), the rest closed
// by its bar line; the rhythm line breaks with them.
TEST(AsciiTab, ABarWiderThanTheColumnsGoesOnInTheNextBlock)
{
    const std::vector<Json> sixteenths(16, rest(duration(16)));
    const std::string first(36, '-');
    std::string rhythmFirst = "  ";
    for (int i = 0; i < 12; ++i)
        rhythmFirst += "16 ";
    const std::string expected = "T\nN\n\n" + rhythmFirst + "\n"
                                 + sixLines({"e|" + first, "B|" + first, "G|" + first, "D|" + first, "A|" + first,
                                             "E|" + first})
                                 + "\n  16 16 16 16  \n"
                                 + sixLines({"e|------------|", "B|------------|", "G|------------|", "D|------------|",
                                             "A|------------|", "E|------------|"})
                                 + "\n";
    EXPECT_EQ(rendered(songOfBars({sixteenths}), 40, true), expected);
    // A bar that fits a line of its own still starts one rather than being broken.
    const std::string whole = rendered(songOfBars({std::vector<Json>(4, rest(duration(4))), sixteenths}), 60, false);
    EXPECT_NE(whole.find("e|------------|\n"), std::string::npos) << whole;
    EXPECT_NE(whole.find("\ne|------------------------------------------------|\n"), std::string::npos) << whole;
}

// Hammer-ons, pull-offs and slides between two frets are written as guitarists write them, the mark against the
// fret it leads to: 14h15, 12p10, 5-/7, 7-h9 where a single digit leaves room in its column.
TEST(AsciiTab, AMarkThatLeadsOnTouchesTheNextFret)
{
    const auto hammered = [](int string, int fret) {
        Json n = note(string, fret);
        n["effect"]["hammer"] = true;
        return n;
    };
    Json slide = note(2, 5);
    slide["effect"]["slides"] = Json::array({Json{{"$enum", "SlideType"}, {"value", 2}}});
    const Json song = songOfBars({{beat(duration(8), {hammered(1, 14), slide}), beat(duration(8), {note(1, 15), note(2, 7)}),
                                   beat(duration(8), {hammered(1, 12), hammered(3, 7)}), beat(duration(8), {note(1, 10), note(3, 9)})}});
    EXPECT_EQ(rendered(song, 80, false), "T\nN\n\n" + sixLines({"e|14h15-12p10-|", "B|5-/7--------|", "G|------7-h9--|",
                                                               "D|------------|", "A|------------|", "E|------------|"})
                                           + "\n");
}

// A track tuned a half step down is labelled as it is known, E flat, in flats; the highest string in lower case.
TEST(AsciiTab, AnEFlatTrackIsLabelledInFlats)
{
    Json song = songOfBars({{rest(duration(4))}});
    const int eFlat[] = {63, 58, 54, 49, 44, 39};
    for (std::size_t s = 0; s < 6; ++s)
        song["tracks"][0]["strings"][s]["value"] = eFlat[s];
    EXPECT_EQ(rendered(song, 80, false), "T\nN\n\n" + sixLines({"eb|---|", "Bb|---|", "Gb|---|", "Db|---|", "Ab|---|",
                                                               "Eb|---|"})
                                           + "\n");
}

TEST(AsciiTab, RhythmOffKeepsTheSameBlocks)
{
    const std::vector<Json> bar(6, beat(duration(8, true), {note(3, 7)}));
    const Json song = songOfBars({bar, bar, bar, bar});
    const std::string with = rendered(song, 40, true);
    std::string without = rendered(song, 40, false);
    // Removing every rhythm line from the text with rhythm gives the text without.
    std::string stripped;
    std::size_t start = 0;
    while (start < with.size()) {
        const std::size_t end = with.find('\n', start);
        const std::string line = with.substr(start, end - start + 1);
        if (line.rfind("  ", 0) != 0)
            stripped += line;
        start = end + 1;
    }
    EXPECT_EQ(stripped, without);
    EXPECT_GE(std::count(without.begin(), without.end(), '|'), 6 * 5);
}

// A quarter note on the low E string.
Json quarter(int fret)
{
    return beat(duration(4), {note(6, fret)});
}

// Sets the repeat signs of the header of bar `bar`: a close repeats `repeatClose` times, -1 for none; `ending` is
// the mask of the passes an alternate ending is played on.
void signs(Json& song, std::size_t bar, bool opens, int repeatClose, int ending)
{
    Json& header = song["measureHeaders"][bar];
    header["isRepeatOpen"] = opens;
    header["repeatClose"] = repeatClose;
    header["repeatAlternative"] = ending;
}

// Repeats as tab writers mark them: "|:" and ":|" inside the bar lines, the number of plays over the closing bar
// line where a plain sign (two plays) does not say it, and the passes of each ending over the bar it begins on.
TEST(AsciiTab, RepeatSignsCountsAndEndings)
{
    // Bars 1-2 played twice, then bar 3.
    Json twoBars = songOfBars({{quarter(3)}, {quarter(5)}, {quarter(7)}});
    signs(twoBars, 0, true, -1, 0);
    signs(twoBars, 1, false, 1, 0);
    // One bar played three times.
    Json threeTimes = songOfBars({{quarter(3)}});
    signs(threeTimes, 0, true, 2, 0);
    // Bar 1, a first ending that repeats, a second ending that goes on; the rhythm line under the endings.
    Json endings = songOfBars({{quarter(3)}, {quarter(5)}, {quarter(7)}});
    signs(endings, 0, true, -1, 0);
    signs(endings, 1, false, 1, 1);
    signs(endings, 2, false, -1, 2);
    // A repeat from the start without an opening sign, played four times, then a section that opens at once.
    Json fromTheStart = songOfBars({{quarter(0)}, {quarter(2)}, {quarter(4)}});
    signs(fromTheStart, 0, false, 3, 0);
    signs(fromTheStart, 1, true, -1, 0);
    signs(fromTheStart, 2, false, 1, 0);
    // Endings of two bars each, every bar of them marked: each is named once, over its first bar.
    Json longEndings = songOfBars({{quarter(1)}, {quarter(2)}, {quarter(3)}, {quarter(4)}, {quarter(5)}});
    signs(longEndings, 0, true, -1, 0);
    signs(longEndings, 1, false, -1, 1);
    signs(longEndings, 2, false, 1, 1);
    signs(longEndings, 3, false, -1, 2);
    signs(longEndings, 4, false, -1, 2);
    // A repeat whose bar ends the line: the signs move with it into the next block.
    Json wrapped = songOfBars({std::vector<Json>(6, rest(duration(4))), {quarter(1)}});
    signs(wrapped, 1, true, 2, 0);

    const std::vector<AsciiCase> cases{
        {"TwoBarRepeat", twoBars, 80, false,
         "T\nN\n\n" + sixLines({"e|:---|---:|---|", "B|:---|---:|---|", "G|:---|---:|---|", "D|:---|---:|---|",
                                 "A|:---|---:|---|", "E|:3--|5--:|7--|"}) + "\n"},
        {"ThreePlaysAreCountedOverTheClose", threeTimes, 80, false,
         "T\nN\n\n      x3\n" + sixLines({"e|:---:|", "B|:---:|", "G|:---:|", "D|:---:|", "A|:---:|", "E|:3--:|"})
             + "\n"},
        {"EndingsOverTheirBars", endings, 80, true,
         "T\nN\n\n       1.   2.\n   4   4    4   \n"
             + sixLines({"e|:---|---:|---|", "B|:---|---:|---|", "G|:---|---:|---|", "D|:---|---:|---|",
                         "A|:---|---:|---|", "E|:3--|5--:|7--|"})
             + "\n"},
        {"CloseWithoutOpenThenAnOpeningAtOnce", fromTheStart, 80, false,
         "T\nN\n\n     x4\n" + sixLines({"e|---:|:---|---:|", "B|---:|:---|---:|", "G|---:|:---|---:|",
                                          "D|---:|:---|---:|", "A|---:|:---|---:|", "E|0--:|:2--|4--:|"})
             + "\n"},
        {"AnEndingOfTwoBarsIsNamedOnce", longEndings, 80, false,
         "T\nN\n\n       1.       2.\n"
             + sixLines({"e|:---|---|---:|---|---|", "B|:---|---|---:|---|---|", "G|:---|---|---:|---|---|",
                         "D|:---|---|---:|---|---|", "A|:---|---|---:|---|---|", "E|:1--|2--|3--:|4--|5--|"})
             + "\n"},
        {"SignsTravelWithTheirBarIntoTheNextBlock", wrapped, 22, false,
         "T\nN\n\n" + sixLines({"e|------------------|", "B|------------------|", "G|------------------|",
                                 "D|------------------|", "A|------------------|", "E|------------------|"})
             + "\n      x3\n" + sixLines({"e|:---:|", "B|:---:|", "G|:---:|", "D|:---:|", "A|:---:|", "E|:1--:|"})
             + "\n"},
    };
    for (const AsciiCase& c : cases)
        EXPECT_EQ(rendered(c.song, c.columns, c.rhythm), c.expected) << c.name;
}

// The six string lines of a track in standard tuning whose notes are all on the low E string: the upper strings
// hold `upper` after their names, the low E string `lowE`.
std::string lowENotes(const std::string& upper, const std::string& lowE)
{
    return sixLines({"e" + upper, "B" + upper, "G" + upper, "D" + upper, "A" + upper, "E" + lowE});
}

// A bar too narrow for its labels is widened, as it is for a wide fret: its ending begins over its first column,
// its count stands over the ":|" it counts, one blank apart, and the next bar's ending begins over the next bar. A
// widened bar that no longer fits the line starts the next block, where it needs no more room than its labels.
TEST(AsciiTab, ABarIsWidenedToHoldItsEndingAndCount)
{
    // Bar 1 repeated; its last play leads into bar 2, the first and third endings, played four times in all.
    Json countedEnding = songOfBars({{quarter(3)}, {quarter(5)}});
    signs(countedEnding, 0, true, -1, 0);
    signs(countedEnding, 1, false, 3, 0b101);
    // A long ending before short ones: passes 1, 2, 3, 5, 6 and 7, then pass 4, then pass 8.
    Json longEnding = songOfBars({{quarter(1)}, {quarter(2)}, {quarter(3)}, {quarter(4)}});
    signs(longEnding, 0, true, -1, 0);
    signs(longEnding, 1, false, 1, 0b1110111);
    signs(longEnding, 2, false, -1, 0b1000);
    signs(longEnding, 3, false, -1, 0b10000000);
    // The same endings each closing a repeat played eight times: a count ends right where the next bar begins, so
    // that bar's ending begins one column into it.
    Json longCounted = longEnding;
    signs(longCounted, 1, false, 7, 0b1110111);
    signs(longCounted, 2, false, 7, 0b1000);
    // A counted ending after a full line: it would fit there only without its labels.
    Json wrapped = songOfBars({std::vector<Json>(6, rest(duration(4))), {quarter(1)}});
    signs(wrapped, 1, false, 3, 0b101);

    const std::vector<AsciiCase> cases{
        {"EndingAndCountOverTheLastBar", countedEnding, 80, true,
         "T\nN\n\n       1.3. x4\n   4   4      \n" + lowENotes("|:---|-----:|", "|:3--|5----:|") + "\n"},
        {"LongEndingBeforeShortOnes", longEnding, 80, false,
         "T\nN\n\n       1.2.3.5.6.7. 4.  8.\n" + lowENotes("|:---|-----------:|---|---|", "|:1--|2----------:|3--|4--|")
             + "\n"},
        {"LongEndingsWithCounts", longCounted, 80, false,
         "T\nN\n\n       1.2.3.5.6.7. x8 4. x8 8.\n"
             + lowENotes("|:---|-------------:|----:|---|", "|:1--|2------------:|3---:|4--|") + "\n"},
        {"WidenedBarStartsTheNextBlock", wrapped, 27, false,
         "T\nN\n\n" + lowENotes("|------------------|", "|------------------|") + "\n  1.3. x4\n"
             + lowENotes("|-----:|", "|1----:|") + "\n"},
        {"CountedEndingsWrapWithTheirBars", longCounted, 27, false,
         "T\nN\n\n       1.2.3.5.6.7. x8\n" + lowENotes("|:---|-------------:|", "|:1--|2------------:|")
             + "\n  4. x8 8.\n" + lowENotes("|---:|---|", "|3--:|4--|") + "\n"},
    };
    for (const AsciiCase& c : cases)
        EXPECT_EQ(rendered(c.song, c.columns, c.rhythm), c.expected) << c.name;
}

// The bars of a rendered text as read along its first string line, block after block: whether the bar opens or
// closes a repeat, and what the line of counts and endings holds over it (its closing bar line included).
struct RenderedBar {
    bool opens = false;
    bool closes = false;
    std::string over;

    bool operator==(const RenderedBar&) const = default;
};

std::vector<RenderedBar> renderedBars(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    const auto isStringLine = [](const std::string& line) {
        const std::size_t bar = line.find('|');
        return bar != std::string::npos && bar > 0 && bar <= 3 && line[0] != '[';
    };
    std::vector<RenderedBar> bars;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!isStringLine(lines[i]) || (i > 0 && isStringLine(lines[i - 1])))
            continue;
        const std::string& line = lines[i];
        const std::string marks = i > 0 && !lines[i - 1].empty() && lines[i - 1][0] != '[' ? lines[i - 1] : "";
        for (std::size_t start = line.find('|') + 1; start < line.size();) {
            const std::size_t end = line.find('|', start);
            if (end == std::string::npos)
                break;
            const std::string cell = line.substr(start, end - start);
            RenderedBar bar{cell.front() == ':', cell.back() == ':', ""};
            if (start < marks.size()) {
                bar.over = marks.substr(start, end + 1 - start);
                bar.over.erase(0, bar.over.find_first_not_of(' '));
                bar.over.erase(bar.over.find_last_not_of(' ') + 1);
            }
            bars.push_back(bar);
            start = end + 1;
        }
    }
    return bars;
}

// Real scores with repeats, their signs read off the bars of the written music: repeat-close repeats bars 1-2 once
// (two plays), repeats.gp repeats bars 1-3 once and bars 5-8 four times (five plays).
TEST(AsciiTab, CorpusRepeatsAreMarkedAtTheirBars)
{
    const RenderedBar plain{};
    const RenderedBar opens{true, false, ""};
    const RenderedBar closes{false, true, ""};
    const struct {
        const char* file;
        std::vector<RenderedBar> bars;
    } cases[] = {
        {"gp5/repeat-close.gp5", {opens, closes, plain}},
        {"gp/repeats.gp", {opens, plain, closes, plain, opens, plain, plain, {false, true, "x5"}}},
    };
    for (const auto& c : cases) {
        const QString path = QDir(corpusFolder()).filePath(QLatin1String(c.file));
        ASSERT_TRUE(QFileInfo::exists(path)) << "the score corpus is missing " << c.file;
        const std::string text = rendered(tesk::gp::readFile(path).at("song"), 80, false);
        EXPECT_EQ(renderedBars(text), c.bars) << c.file << "\n" << text;
    }
}

TEST(AsciiTab, UnknownTrackIsRefused)
{
    EXPECT_THROW(rendered(exampleSong(), 80, false, 3), std::runtime_error);
}

// Every track of every real score renders within 80 columns; the string lines of a block all end in a bar line
// or, where a bar too wide for one line goes on in the next block, none does, and the last block closes its bar.
TEST(AsciiTab, EveryCorpusTrackRenders)
{
    const QDir folder(corpusFolder());
    ASSERT_TRUE(folder.exists()) << "the score corpus is missing at " << folder.path().toStdString();
    int tracks = 0;
    for (const char* sub : {"gp3", "gp4", "gp5", "gp"}) {
        QDirIterator it(folder.filePath(QLatin1String(sub)), QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            Json document;
            try {
                document = tesk::gp::readFile(path);
            } catch (const std::exception&) {
                continue; // files the reader refuses are its own tests' business
            }
            const Json& song = document.at("song");
            for (int t = 0; t < static_cast<int>(song.at("tracks").size()); ++t) {
                const std::string text = rendered(song, 80, true, t);
                ++tracks;
                const std::size_t strings = song["tracks"][t]["strings"].size();
                std::size_t start = 0;
                std::vector<bool> closed;  // of the string lines of the block read now
                bool lastBlockClosed = true;
                while (start < text.size()) {
                    const std::size_t end = text.find('\n', start);
                    const std::string line = text.substr(start, end - start);
                    ASSERT_LE(line.size(), 80u) << path.toStdString() << " track " << t << ": " << line;
                    // A string line: the open string's name (or a drum's label), then the bars.
                    const std::size_t bar = line.find('|');
                    if (bar != std::string::npos && bar > 0 && bar <= 3 && line[0] != '[' && strings > 0)
                        closed.push_back(line.back() == '|');
                    if (line.empty() && !closed.empty()) {
                        ASSERT_EQ(std::count(closed.begin(), closed.end(), closed.front()),
                                  static_cast<std::ptrdiff_t>(closed.size()))
                            << path.toStdString() << " track " << t;
                        lastBlockClosed = closed.front();
                        closed.clear();
                    }
                    start = end + 1;
                }
                EXPECT_TRUE(lastBlockClosed) << path.toStdString() << " track " << t;
            }
        }
    }
    EXPECT_GT(tracks, 100);
}

}

namespace {

// Drop D (E B G D A D from the top): a bar of four quarters in the first voice, a slide from 5 to 7 on the D
// string, a hammer-on from 7 to 9, then a full bend of 7 on the G string released back to 7; under it the second
// voice holds the open low D for a half, ties it over a quarter and plays two eighths on the A string, the
// second of them between the first voice's beats. Written out by hand as a guitarist reads the bar.
TEST(AsciiTab, TwoVoiceBarInDropDWithSlideHammerOnBendAndTie)
{
    ScoreBuilder builder;
    builder.bar(4, 4);
    Json slide = note(4, 5);
    slide["effect"]["slides"] = Json::array({Json{{"$enum", "SlideType"}, {"value", 1}}});
    Json hammer = note(4, 7);
    hammer["effect"]["hammer"] = true;
    Json bend = note(3, 7);
    bend["effect"]["bend"] = Json{{"$type", "BendEffect"},
                                  {"type", Json{{"$enum", "BendType"}, {"value", 2}}},
                                  {"value", 100},
                                  {"points", Json::array({Json{{"position", 0}, {"value", 0}}, Json{{"position", 4}, {"value", 4}},
                                                          Json{{"position", 8}, {"value", 4}}, Json{{"position", 12}, {"value", 0}}})}};
    Json tied = note(6, 0);
    tied["type"]["value"] = 2;
    builder.beat(beat(duration(4), {slide}))
        .beat(beat(duration(4), {hammer}))
        .beat(beat(duration(4), {note(4, 9)}))
        .beat(beat(duration(4), {bend}))
        .voice(1)
        .beat(beat(duration(2), {note(6, 0)}))
        .beat(beat(duration(4), {tied}))
        .beat(beat(duration(8), {note(5, 0)}))
        .beat(beat(duration(8), {note(5, 2)}));
    Json song = builder.document()["song"];
    song["title"] = "Drop";
    song["tracks"][0]["name"] = "Gtr";
    const int dropD[] = {64, 59, 55, 50, 45, 38};
    for (std::size_t s = 0; s < 6; ++s)
        song["tracks"][0]["strings"][s]["value"] = dropD[s];
    EXPECT_EQ(rendered(song, 80, true), "Drop\nGtr\n\n"
                                        "  4  4  4  4     8   \n"
                                        "E|------------------|\n"
                                        "B|------------------|\n"
                                        "G|---------7b9r7----|\n"
                                        "D|5-/7-h9-----------|\n"
                                        "A|---------0-----2--|\n"
                                        "D|0-----------------|\n\n");
}

// The marks of single notes: pull-offs, slides down, into and out of a note, vibrato, a dead note, and bends of a
// half tone and of less than a semitone. A mark that leads to the next note touches that note's fret.
TEST(AsciiTab, MarksOfSingleNotes)
{
    const auto withSlide = [](Json n, int kind) {
        n["effect"]["slides"] = Json::array({Json{{"$enum", "SlideType"}, {"value", kind}}});
        return n;
    };
    const auto withBend = [](Json n, int quarterTones) {
        n["effect"]["bend"] = Json{{"$type", "BendEffect"},
                                   {"points", Json::array({Json{{"position", 0}, {"value", 0}},
                                                           Json{{"position", 12}, {"value", quarterTones}}})}};
        return n;
    };
    Json pull = note(1, 8);
    pull["effect"]["hammer"] = true;
    Json vibrato = note(1, 12);
    vibrato["effect"]["vibrato"] = true;
    Json dead = note(2, 0);
    dead["type"]["value"] = 3;
    const Json song = songOfBars({{beat(duration(8), {pull}), beat(duration(8), {note(1, 5)}),
                                   beat(duration(8), {withSlide(note(1, 9), 2)}), beat(duration(8), {note(1, 4)}),
                                   beat(duration(8), {withSlide(note(1, 3), -1)}), beat(duration(8), {withSlide(note(1, 3), 3)}),
                                   beat(duration(8), {vibrato, dead}), beat(duration(8), {withBend(note(2, 5), 2), withBend(note(3, 5), 1)})}});
    EXPECT_EQ(rendered(song, 80, false), "T\nN\n\n"
                                         "e|8-p5--9-\\4--/3-3\\-12~-----|\n"
                                         "B|------------------x---5b6-|\n"
                                         "G|----------------------5b--|\n"
                                         "D|--------------------------|\n"
                                         "A|--------------------------|\n"
                                         "E|--------------------------|\n\n");
}

// A drum track: a line per drum in the kit's order (cymbals above, bass drum below), each named in the legend,
// cymbals hit with x and drums with o.
TEST(AsciiTab, DrumTrackHasALegendAndALinePerDrum)
{
    ScoreBuilder builder;
    builder.bar(4, 4);
    for (int i = 0; i < 4; ++i)
        builder.beat(beat(duration(4), {note(1, 42), note(i % 2 == 0 ? 6 : 3, i % 2 == 0 ? 36 : 38)}));
    Json song = builder.document()["song"];
    song["title"] = "Beat";
    song["tracks"][0]["name"] = "Drums";
    song["tracks"][0]["isPercussionTrack"] = true;
    EXPECT_EQ(rendered(song, 80, false), "Beat\nDrums\n"
                                         "HH = Closed Hi-Hat\n"
                                         "SD = Acoustic Snare\n"
                                         "BD = Bass Drum 1\n\n"
                                         "HH|x--x--x--x--|\n"
                                         "SD|---o-----o--|\n"
                                         "BD|o-----o-----|\n\n");
}

// Real scores: the second voice of a score written in two voices is there, and a slide is a slide.
TEST(AsciiTab, CorpusScoresKeepTheSecondVoiceAndSlides)
{
    const auto text = [](const char* file) {
        const QString path = QDir(corpusFolder()).filePath(QLatin1String(file));
        EXPECT_TRUE(QFileInfo::exists(path)) << "the score corpus is missing " << file;
        return rendered(tesk::gp::readFile(path).at("song"), 80, false);
    };
    // Bar 1: slides up from 1 to 2 on the B string, from 1 to 3 and from 1 to 2 on the A string. Bar 2 on the B
    // string: 1 slid into from below, 2 from above, 3 slid out downwards, 4 slid out upwards.
    const std::string slides = text("gp5/slides.gp5");
    EXPECT_NE(slides.find("B|1-/2--------|/1-\\2-3\\-4/-|\n"), std::string::npos) << slides;
    EXPECT_NE(slides.find("A|1-/3--1-/2--|------------|\n"), std::string::npos) << slides;
    // Bar 2: the top string holds the 4 tied over from bar 1, plays 1 and holds it, then plays 4; under it the
    // second voice rests two beats, plays 2 on the B string and holds it. In bar 1 the second voice's open B after
    // two rests is written tied to nothing: it is played on the third beat, so its 0 is written there.
    const std::string tie = text("gp5/Tie.gp5");
    EXPECT_NE(tie.find("e|1--2-----4--|---1-----4--|"), std::string::npos) << tie;
    EXPECT_NE(tie.find("B|------0-----|------2-----|"), std::string::npos) << tie;
    // Half notes on the low E string against quarters on the A string, in two voices.
    const std::string voices = text("gp/multi-voice.gp");
    EXPECT_NE(voices.find("A|4--3--4--3--4--3--4--3--|"), std::string::npos) << voices;
    EXPECT_NE(voices.find("E|1-----1-----1-----1-----|"), std::string::npos) << voices;
}

}
