/*
 * Checks how lyric text is split into syllables and which beats those land on. The splitting rules
 * run on bare strings, while the assignment tests share one small two-track score, edit its JSON
 * through the helpers and then pass the built score on. The result maps a track index to start
 * ticks, and each tick to a list indexed by lyric line.
 */
#include "view/lyrics_syllables.h"

#include "playback/test_score.h"

#include <gtest/gtest.h>

using tesk::Json;
using tesk::lyrics::assignSyllables;
using tesk::lyrics::splitSyllables;
using tesk::testing::TestScore;

TEST(LyricsSyllables, SplittingRules)
{
    struct Case {
        const char* name;
        QString text;
        QStringList syllables;
    };
    // In the nested case the first closing bracket ends only the inner pair, so "d" is dropped
    // too; the removed part still separates its neighbours, giving "a" and "e" rather than "ae".
    // Runs of white space yield no empty syllables.
    const Case cases[] = {
        {"hyphen stays on the first part, plus joins words", "Hel-lo wor+ld", {"Hel-", "lo", "wor ld"}},
        {"brackets are dropped", "[Chorus] la la", {"la", "la"}},
        {"nested brackets", "a[b[c]d]e", {"a", "e"}},
        {"closing bracket without an open one is kept", "a]b", {"a]b"}},
        {"lone hyphen is a syllable", "a - b", {"a", "-", "b"}},
        {"tabs, line breaks and no-break spaces separate", QString("a\tb\nc") + QChar(0x00A0) + "d" + QChar(0x2003) + "e",
         {"a", "b", "c", "d", "e"}},
        {"empty text", "", {}},
        {"only white space", "  \r\n ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitSyllables(c.text), c.syllables) << c.name;
}

namespace {

// Track 2 of two carries the lyrics; bar 0 has four played quarters (960, 1920, 2880, 3840), bar 1 two halves.
TestScore lyricScore()
{
    TestScore score(2, 2);
    score.beats(0, 0, 0, 4, 4).beats(1, 0, 0, 4, 4).beats(0, 1, 0, 2, 2).beats(1, 1, 0, 2, 2);
    // Counts from 1, so 2 picks the track at index 1. Both tracks have the same beats, so only the
    // key of the result tells which one was chosen.
    score.song()["lyrics"]["trackChoice"] = 2;
    return score;
}

// `line` counts from 0 but `startingMeasure` from 1.
void setLine(TestScore& score, int line, const char* text, int startingMeasure = 1)
{
    score.song()["lyrics"]["lines"][line]["lyrics"] = text;
    score.song()["lyrics"]["lines"][line]["startingMeasure"] = startingMeasure;
}

// Returns a reference into the score's JSON, so edits must be made before build().
Json& beatAt(TestScore& score, int bar, int index)
{
    return score.song()["tracks"][1]["measures"][bar]["voices"][0]["beats"][index];
}

}

TEST(LyricsSyllables, SyllablesGoToTheBeatsOfTheChosenTrackInOrder)
{
    TestScore source = lyricScore();
    setLine(source, 0, "one two three four five six seven");
    const auto map = assignSyllables(source.build());
    ASSERT_EQ(map.size(), 1u);
    ASSERT_EQ(map.begin()->first, 1);
    // Bar 1 starts at 960 + 4 * 960 = 4800, and its second half note 1920 later at 6720.
    const std::map<int, QStringList> expected{{960, {"one"}},   {1920, {"two"}}, {2880, {"three"}},
                                              {3840, {"four"}}, {4800, {"five"}}, {6720, {"six"}}};
    EXPECT_EQ(map.at(1), expected); // "seven" finds no beat and is dropped
}

TEST(LyricsSyllables, BeatsThatStrikeNoNewNoteGetNoSyllable)
{
    TestScore source = lyricScore();
    beatAt(source, 0, 0)["status"]["value"] = 2;               // rest
    beatAt(source, 0, 0)["notes"] = Json::array();
    beatAt(source, 0, 1)["notes"][0]["type"]["value"] = 2;     // tied only
    Json& mixed = beatAt(source, 0, 2);                         // one tied note and one new note
    mixed["notes"][0]["type"]["value"] = 2;
    mixed["notes"].push_back(TestScore::note(2, 3));
    beatAt(source, 0, 3)["notes"] = Json::array();              // played but without notes
    source.beat(1, 0, 1, 4);                                    // voice 2 never carries lyrics
    setLine(source, 0, "a b c");
    const auto map = assignSyllables(source.build());
    // Skipped beats use up no syllable: 960, 1920 and 3840 are passed over, so "a" waits for the
    // new note at 2880.
    const std::map<int, QStringList> expected{{2880, {"a"}}, {4800, {"b"}}, {6720, {"c"}}};
    EXPECT_EQ(map.at(1), expected);
}

TEST(LyricsSyllables, LinesStartAtTheirOwnBarAndPadEarlierLines)
{
    TestScore source = lyricScore();
    setLine(source, 1, "x y", 2);
    setLine(source, 3, "p", 0); // a starting bar of 0 or below counts as 1
    const auto map = assignSyllables(source.build());
    const std::map<int, QStringList> expected{{960, {"", "", "", "p"}}, {4800, {"", "x"}}, {6720, {"", "y"}}};
    EXPECT_EQ(map.at(1), expected);
}

TEST(LyricsSyllables, NothingIsAssignedWithoutAUsableTrackOrLine)
{
    struct Case {
        const char* name;
        int trackChoice;
        int startingMeasure;
    };
    const Case cases[] = {{"no lyrics track", 0, 1}, {"track past the last", 3, 1}, {"line after the last bar", 2, 3}};
    for (const auto& c : cases) {
        TestScore source = lyricScore();
        source.song()["lyrics"]["trackChoice"] = c.trackChoice;
        setLine(source, 0, "la la", c.startingMeasure);
        EXPECT_TRUE(assignSyllables(source.build()).empty()) << c.name;
    }
    TestScore nullLyrics = lyricScore();
    // Null in place of the whole lyrics object must give an empty map too.
    nullLyrics.song()["lyrics"] = nullptr;
    EXPECT_TRUE(assignSyllables(nullLyrics.build()).empty());
}
