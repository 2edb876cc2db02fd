/*
 * Runs applyStringSelection over small hand-built songs and checks which notes it changes. Each
 * test takes a song from selectorSong, describes the choice with letRingOnString2 and adjusts
 * single fields of it, then applies it to a copy while the untouched song goes in as the second
 * argument. The results are read back through noteIn and compared with expected values or with the
 * untouched song. The cases limit the change by string, bar, voice, track and tick range, then
 * cover fields a note lacks and songs that must raise an error.
 */
#include "tools/string_selection.h"

#include <gtest/gtest.h>

using namespace tesk;
using tesk::editing::applyStringSelection;
using tesk::editing::StringSelection;

namespace {

Json selectorNote(int string, bool letRing = false)
{
    return Json{{"string", string}, {"value", 3}, {"velocity", 79}, {"effect", {{"letRing", letRing}}}};
}

// Three bars of one track: every bar's first voice holds a beat at the bar's start and one half a bar later,
// each with notes on strings 0, 2, 3 and 7 (the last two outside a six-string track); the second voice one beat.
Json selectorSong()
{
    Json song = {{"tracks", Json::array()}};
    Json track = {{"strings", Json::array()}, {"measures", Json::array()}};
    for (int s = 0; s < 6; ++s)
        track["strings"].push_back({{"value", 64}});
    for (int bar = 0; bar < 3; ++bar) {
        // Bars are 3840 ticks long and the first starts at 960, so the three start at 960, 4800
        // and 8640, with their second beats at 2880, 6720 and 10560. The tick limits in the
        // selection case are chosen against these numbers.
        const int start = 960 + bar * 3840;
        // The order fixes the note indices used in the expectations: index 1 is string 2, which
        // starts with letRing true, and index 2 is string 3, which starts with it false.
        auto notes = [] { return Json::array({selectorNote(0), selectorNote(2, true), selectorNote(3), selectorNote(7)}); };
        Json voice1 = {{"beats", Json::array({Json{{"start", start}, {"notes", notes()}},
                                              Json{{"start", start + 1920}, {"notes", notes()}}})}};
        Json voice2 = {{"beats", Json::array({Json{{"start", start}, {"notes", notes()}},
                                              Json{{"start", start + 1920}, {"notes", Json::array()}}})}};
        track["measures"].push_back({{"voices", Json::array({voice1, voice2})}});
    }
    song["tracks"].push_back(track);
    // The second track is an identical twin that no selection lists, so a change that spills over
    // to it shows up.
    song["tracks"].push_back(track);
    return song;
}

// Tracks count from 0 but firstBar and lastBar count from 1, so this choice covers the whole of
// the first track.
StringSelection letRingOnString2(Json value)
{
    StringSelection selection;
    selection.effectKey = "letRing";
    selection.tracks = {0};
    selection.firstBar = 1;
    selection.lastBar = 3;
    // One optional value per string, with string n at index n - 1. An entry left empty means the
    // notes on that string stay as they are.
    selection.values.resize(6);
    selection.values[1] = std::move(value);
    return selection;
}

const Json& noteIn(const Json& song, int track, int bar, int voice, int beat, int note)
{
    return song["tracks"][track]["measures"][bar]["voices"][voice]["beats"][beat]["notes"][note];
}

TEST(StringSelection, SetsTheChosenValueOnTheChosenStringsOnly)
{
    const Json song = selectorSong();
    struct Case {
        const char* name;
        StringSelection selection;
        // (bar, voice, beat, note index, expected letRing) on track 0
        std::vector<std::tuple<int, int, int, int, bool>> expected;
    };
    StringSelection clear = letRingOnString2(false);
    StringSelection voice2 = letRingOnString2(false);
    // Without this limit both voices are changed, as the first case expects.
    voice2.voices = 2;
    StringSelection reversed = letRingOnString2(false);
    reversed.firstBar = 3;
    reversed.lastBar = 2;
    StringSelection selection = letRingOnString2(false);
    selection.firstBar = 2;
    selection.lastBar = 3;
    selection.useSelection = true;
    // These two count from 0, so 1 and 2 are the same bars as firstBar 2 and lastBar 3 above.
    selection.selectionFirstBar = 1;
    selection.selectionLastBar = 2;
    // Tick 5800 falls between that bar's beats at 4800 and 6720, so only the later one is cleared.
    selection.selectionFirstTick = 4800 + 1000;  // after bar 2's first beat
    // Tick 11640 lies past the last beat at 10560, so both beats of the last bar are cleared.
    selection.selectionLastTick = 8640 + 3000;
    StringSelection setOnString3 = letRingOnString2(false);
    setOnString3.values[1].reset();
    setOnString3.values[2] = true;
    const Case cases[] = {
        {"No clears a set flag in every bar and voice", clear, {{0, 0, 0, 1, false}, {2, 0, 1, 1, false}, {1, 1, 0, 1, false}}},
        {"Voice 2 leaves the first voice", voice2, {{0, 0, 0, 1, true}, {0, 1, 0, 1, false}}},
        {"a reversed range changes nothing", reversed, {{2, 0, 0, 1, true}, {2, 1, 0, 1, true}}},
        {"the selection keeps beats before its first tick", selection,
         {{1, 0, 0, 1, true}, {1, 0, 1, 1, false}, {2, 0, 0, 1, false}, {2, 0, 1, 1, false}, {0, 0, 1, 1, true}}},
        {"Yes sets a flag that was not", setOnString3, {{0, 0, 0, 2, true}, {0, 0, 0, 1, true}}},
    };
    for (const Case& test : cases) {
        Json result = song;
        applyStringSelection(result, song, test.selection);
        for (const auto& [bar, voice, beat, note, letRing] : test.expected)
            EXPECT_EQ(noteIn(result, 0, bar, voice, beat, note)["effect"]["letRing"], letRing)
                << test.name << " bar " << bar << " voice " << voice << " beat " << beat << " note " << note;
        // Strings 0 and 7 name no string of the track; the unchosen track is never touched.
        for (int bar = 0; bar < 3; ++bar) {
            EXPECT_EQ(noteIn(result, 0, bar, 0, 0, 0), noteIn(song, 0, bar, 0, 0, 0)) << test.name;
            EXPECT_EQ(noteIn(result, 0, bar, 0, 0, 3), noteIn(song, 0, bar, 0, 0, 3)) << test.name;
        }
        EXPECT_EQ(result["tracks"][1], song["tracks"][1]) << test.name;
    }
}

TEST(StringSelection, VelocityAndPalmMuteCreateWhatIsMissing)
{
    Json song = selectorSong();
    // Removes the whole effect object from one string 2 note, so palmMute has to create it there,
    // while the other notes keep theirs.
    song["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"][1].erase("effect");
    StringSelection velocity = letRingOnString2(95);
    velocity.effectKey = "velocity";
    Json result = song;
    applyStringSelection(result, song, velocity);
    // Velocity is stored on the note itself and not under effect, although it is chosen through
    // the same effectKey.
    EXPECT_EQ(noteIn(result, 0, 0, 0, 0, 1)["velocity"], 95);
    EXPECT_EQ(noteIn(result, 0, 0, 0, 0, 2)["velocity"], 79);

    StringSelection palmMute = letRingOnString2(true);
    palmMute.effectKey = "palmMute";
    result = song;
    applyStringSelection(result, song, palmMute);
    // Comparing the whole object shows that the new effect holds the chosen key and nothing else.
    EXPECT_EQ(noteIn(result, 0, 0, 0, 0, 1)["effect"], (Json{{"palmMute", true}}));
    EXPECT_EQ(noteIn(result, 0, 1, 0, 0, 1)["effect"], (Json{{"letRing", true}, {"palmMute", true}}));
}

TEST(StringSelection, MalformedSongsThrow)
{
    Json song = selectorSong();
    // The choice still reaches bar 3, which this track no longer has.
    song["tracks"][0]["measures"].erase(2);
    Json result = song;
    EXPECT_ANY_THROW(applyStringSelection(result, song, letRingOnString2(true)));
    song = selectorSong();
    // A string number stored as text has to raise an error; the note must not be passed over as if
    // it were on another string.
    song["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"][1]["string"] = "2";
    result = song;
    EXPECT_ANY_THROW(applyStringSelection(result, song, letRingOnString2(true)));
}

}
