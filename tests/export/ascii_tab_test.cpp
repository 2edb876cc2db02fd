// Plain-text tablature: the documented example byte for byte, the edge cases of blocks, widths and odd documents,
// and every track of the real scores.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>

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
              "Song\nRivare\n\n[Intro]\n  4  8. 2   \n1|---12----|\n2|---------|\n3|---------|\n4|---------|\n"
              "5|------x--|\n6|3--------|\n\n");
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
    Json tiedSong = songOfBars({{beat(duration(4), {[] {
                                     Json tied = note(2, 5);
                                     tied["type"]["value"] = 2;
                                     return tied;
                                 }()})}});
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
         "T\nN\n\n       \n" + sixLines({"1|----|", "2|----|", "3|----|", "4|----|", "5|----|", "6|----|"}) + "\n"},
        {"RestIsThreeDashesWithItsValue", songOfBars({{quarterRest}}), 80, true,
         "T\nN\n\n  4   \n" + sixLines({"1|---|", "2|---|", "3|---|", "4|---|", "5|---|", "6|---|"}) + "\n"},
        {"FretOfThreeDigitsWidensTheColumn", songOfBars({{beat(duration(4), {note(1, 100)})}}), 80, false,
         "T\nN\n\n" + sixLines({"1|100-|", "2|----|", "3|----|", "4|----|", "5|----|", "6|----|"}) + "\n"},
        {"TiedNoteIsTilde", tiedSong, 80, false,
         "T\nN\n\n" + sixLines({"1|---|", "2|~--|", "3|---|", "4|---|", "5|---|", "6|---|"}) + "\n"},
        {"OnlyTheFirstVoiceIsWritten", secondVoice, 80, false,
         "T\nN\n\n" + sixLines({"1|1--|", "2|---|", "3|---|", "4|---|", "5|---|", "6|---|"}) + "\n"},
        {"NotesOnMissingStringsAreLeftOut", offString, 80, false,
         "T\nN\n\n" + sixLines({"1|---|", "2|---|", "3|4--|", "4|---|", "5|---|", "6|---|"}) + "\n"},
        {"WrongKindsCountAsMissing", wrongKinds, 80, true,
         "T\nN\n\n  4   \n" + sixLines({"1|---|", "2|---|", "3|---|", "4|---|", "5|---|", "6|---|"}) + "\n"},
        {"TrackWithoutStringsGivesItsHeadingOnly", noStrings, 80, true, "T\nN\n\n"},
        {"TrackWithoutMeasuresEndsWithOneEmptyBlock", noMeasures, 80, false,
         "T\nN\n\n" + sixLines({"1|", "2|", "3|", "4|", "5|", "6|"}) + "\n"},
        {"MarkerOnTheFirstBarFollowsTheHeading", markerFirst, 80, false,
         "T\nN\n\n[Verse]\n" + sixLines({"1|---|", "2|---|", "3|---|", "4|---|", "5|---|", "6|---|"}) + "\n"},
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
    // "1|" + 18 + "|" is 21 characters; a further 18 wide bar ends the line at exactly 40.
    const std::string fitting = rendered(songOfBars({eighteen, eighteen}), 40, false);
    EXPECT_NE(fitting.find("1|------------------|------------------|\n"), std::string::npos) << fitting;

    // Five rests and a fret of three digits (4 wide) make 19: the bar starts a new block.
    const std::vector<Json> nineteen{quarter, quarter, quarter, quarter, quarter, beat(duration(4), {note(1, 100)})};
    const std::string broken = rendered(songOfBars({eighteen, nineteen}), 40, false);
    EXPECT_NE(broken.find("1|------------------|\n"), std::string::npos) << broken;
    EXPECT_NE(broken.find("\n\n1|---------------100-|\n"), std::string::npos) << broken;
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

TEST(AsciiTab, UnknownTrackIsRefused)
{
    EXPECT_THROW(rendered(exampleSong(), 80, false, 3), std::runtime_error);
}

// Every track of every real score renders, and every string line of every block ends in a bar line.
TEST(AsciiTab, EveryCorpusTrackRenders)
{
    const QDir folder(corpusFolder());
    ASSERT_TRUE(folder.exists()) << "the score corpus is missing at " << folder.path().toStdString();
    int tracks = 0;
    for (const char* sub : {"gp3", "gp4", "gp5"}) {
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
                while (start < text.size()) {
                    const std::size_t end = text.find('\n', start);
                    const std::string line = text.substr(start, end - start);
                    if (line.size() > 1 && line[0] >= '1' && line[0] <= '9' && line.find('|') != std::string::npos
                        && strings > 0) {
                        ASSERT_EQ(line.back(), '|') << path.toStdString() << " track " << t << ": " << line;
                    }
                    start = end + 1;
                }
            }
        }
    }
    EXPECT_GT(tracks, 100);
}

}
