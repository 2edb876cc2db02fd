// Bars deleted, cut, or pasted before or over others leave every later bar with the instrument, volume, pan and the
// rest of the Mix Table each track played it with: what the bars set, or had set, comes back at the first bar after
// them, unless that bar sets it itself.
#include "editing/held_mix_settings.h"

#include "edit_host_fixture.h"
#include "editing/bar_structure.h"
#include "editing/clipboard/bar_clipboard.h"
#include "playback/mix_automation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace tesk::testing;
using tesk::Json;
using tesk::editing::BarPlacement;

Json wah(int value)
{
    Json made = kind("WahEffect");
    made["value"] = value;
    return made;
}

// A Mix Table change holding the items.
Json mix(std::initializer_list<std::pair<const char*, Json>> items)
{
    Json change = kind("MixTableChange");
    for (const auto& [key, value] : items)
        change[key] = value;
    return change;
}

// Sets the change of a beat of the first voice: track and bar from 0, the beat's index.
void put(Json& document, int track, int bar, int index, const Json& change)
{
    measureOf(document, track, bar)["voices"][0]["beats"][std::size_t(index)]["effect"]["mixTableChange"] = change;
}

// Every item of every change, as "track/bar/beat key=value" (track from 0, bar from 1), with "(all)" for a level for
// all tracks and the beats of a ramp; a wah left at -1 sets nothing.
std::vector<std::string> items(const Json& document)
{
    std::vector<std::string> found;
    const Json& tracks = document["song"]["tracks"];
    for (std::size_t t = 0; t < tracks.size(); ++t)
        for (std::size_t bar = 0; bar < tracks[t]["measures"].size(); ++bar)
            for (const Json& voice : tracks[t]["measures"][bar]["voices"])
                for (std::size_t b = 0; b < voice["beats"].size(); ++b) {
                    const Json& change = voice["beats"][b]["effect"]["mixTableChange"];
                    if (!change.is_object())
                        continue;
                    for (const char* key : {"instrument", "volume", "balance", "reverb", "wah"}) {
                        if (!change[key].is_object() || change[key].value("value", 0) == -1)
                            continue;
                        std::string text = std::to_string(t) + "/" + std::to_string(bar + 1) + "/" + std::to_string(b)
                                           + " " + key + "=" + std::to_string(change[key]["value"].get<int>());
                        if (change[key].value("allTracks", false))
                            text += " (all)";
                        if (change[key].value("duration", 0) != 0)
                            text += " ramp " + std::to_string(change[key]["duration"].get<int>());
                        found.push_back(text);
                    }
                }
    return found;
}

// What every track plays with at a tick, as playback's mix automation reads the score: instrument, volume and pan
// (controller values, 8 to a step of the Mix Table).
struct Mix {
    std::int64_t tick;
    std::vector<int> instruments;
    std::vector<int> volumes;
    std::vector<int> balances;

    bool operator==(const Mix&) const = default;
};

Mix mixAt(const Json& document, std::int64_t tick)
{
    const tesk::Score score{Json(document)};
    const tesk::mixing::Automation automation = tesk::buildMixAutomation(score);
    Mix heard{tick, {}, {}, {}};
    for (const tesk::mixing::TrackLanes& lanes : automation.tracks) {
        heard.instruments.push_back(int(lanes[tesk::mixing::LaneKey::Instrument].valueAt(tick)));
        heard.volumes.push_back(int(lanes[tesk::mixing::LaneKey::Volume].valueAt(tick)));
        heard.balances.push_back(int(lanes[tesk::mixing::LaneKey::Balance].valueAt(tick)));
    }
    return heard;
}

void PrintTo(const Mix& mix, std::ostream* out)
{
    const auto list = [&](const std::vector<int>& values) {
        for (int value : values)
            *out << ' ' << value;
    };
    *out << "at " << mix.tick << ": instruments";
    list(mix.instruments);
    *out << ", volumes";
    list(mix.volumes);
    *out << ", pans";
    list(mix.balances);
}

struct Case {
    const char* name;
    std::function<void(Json&)> setUp;
    std::function<void(Json&)> edit;
    std::vector<std::string> items;  // every item afterwards
    std::vector<Mix> mixes;          // what the tracks play with afterwards
};

// quarterScore(5): five bars of 4/4 from ticks 960, 4800, 8640, 12480 and 16320; track 1 plays four quarters a bar
// (beats every 960 ticks), track 2 a whole rest; both tracks start at instrument 30, volume 104 and pan 64.
void run(const Case& c)
{
    SCOPED_TRACE(c.name);
    Json document = quarterScore(5);
    c.setUp(document);
    c.edit(document);
    EXPECT_EQ(items(document), c.items);
    for (const Mix& expected : c.mixes)
        EXPECT_EQ(mixAt(document, expected.tick), expected);
    expectConsistent(tesk::Score(Json(document)));
}

void deleteBar2(Json& document)
{
    tesk::editing::deleteBar(document, 1, true);
}

// Bar 2 deleted (bar 3 then starts at 4800) or bars 2-3 cut (bar 4 then starts at 4800).
TEST(DeleteBar, WhatTheBarSetForEachTrackGoesOnAtTheBarAfter)
{
    const Case cases[] = {
        {"an instrument and a volume set on beat 3",
         [](Json& d) { put(d, 0, 1, 2, mix({{"instrument", mixItem(40)}, {"volume", mixItem(12)}})); }, deleteBar2,
         {"0/2/0 instrument=40", "0/2/0 volume=12"},
         {{4800, {40, 30}, {96, 104}, {64, 64}}, {16320, {40, 30}, {96, 104}, {64, 64}}}},
        {"the pan, the reverb and the wah left open",
         [](Json& d) { put(d, 1, 1, 0, mix({{"balance", mixItem(3)}, {"reverb", mixItem(5)}, {"wah", wah(0)}})); },
         deleteBar2, {"1/2/0 balance=3", "1/2/0 reverb=5", "1/2/0 wah=0"}, {{4800, {30, 30}, {104, 104}, {64, 24}}}},
        {"a volume the bar after sets at its start stays alone",
         [](Json& d) {
             put(d, 0, 1, 1, mix({{"volume", mixItem(12)}}));
             put(d, 0, 2, 0, mix({{"volume", mixItem(6)}}));
         },
         deleteBar2, {"0/2/0 volume=6"}, {{4800, {30, 30}, {48, 104}, {64, 64}}}},
        {"an instrument the bars before already set is not written again",
         [](Json& d) {
             put(d, 0, 0, 0, mix({{"instrument", mixItem(40)}}));
             put(d, 0, 1, 1, mix({{"instrument", mixItem(40)}}));
         },
         deleteBar2, {"0/1/0 instrument=40"}, {{4800, {40, 30}, {104, 104}, {64, 64}}}},
        {"a track's own volume after a volume for all tracks: each track keeps what it heard",
         [](Json& d) {
             put(d, 1, 1, 0, mix({{"volume", mixItem(10, true)}}));
             put(d, 0, 1, 2, mix({{"volume", mixItem(14)}}));
         },
         deleteBar2, {"0/2/0 volume=14", "1/2/0 volume=10"}, {{4800, {30, 30}, {112, 80}, {64, 64}}}},
        {"a volume for all tracks after a track's own: every track plays it",
         [](Json& d) {
             put(d, 0, 1, 0, mix({{"volume", mixItem(14)}}));
             put(d, 0, 1, 2, mix({{"volume", mixItem(10, true)}}));
         },
         deleteBar2, {"0/2/0 volume=10 (all)"}, {{4800, {30, 30}, {80, 80}, {64, 64}}}},
        {"a fade under way at the bar after goes on over the six beats it had left",
         [](Json& d) { put(d, 0, 1, 2, mix({{"volume", mixItem(0, false, 8)}})); }, deleteBar2,
         {"0/2/0 volume=0 ramp 6"},
         {{4800, {30, 30}, {104, 104}, {64, 64}}, {7680, {30, 30}, {52, 104}, {64, 64}},
          {10560, {30, 30}, {0, 104}, {64, 64}}}},
        {"a fade that ended in the bar is heard at once",
         [](Json& d) { put(d, 0, 1, 2, mix({{"volume", mixItem(0, false, 2)}})); }, deleteBar2, {"0/2/0 volume=0"},
         {{4800, {30, 30}, {0, 104}, {64, 64}}}},
        {"bars 2-3 cut: the instrument of bar 2 on track 1, the volume of bar 3 on track 2",
         [](Json& d) {
             put(d, 0, 1, 3, mix({{"instrument", mixItem(40)}}));
             put(d, 1, 2, 0, mix({{"volume", mixItem(12)}}));
         },
         [](Json& d) { tesk::editing::cutBars(d, 1, 2); }, {"0/2/0 instrument=40", "1/2/0 volume=12"},
         {{4800, {40, 30}, {104, 96}, {64, 64}}}},
        {"bars 4-5 cut: no bar after them",
         [](Json& d) { put(d, 0, 3, 1, mix({{"instrument", mixItem(40)}})); },
         [](Json& d) { tesk::editing::cutBars(d, 3, 4); }, {}, {{8640, {30, 30}, {104, 104}, {64, 64}}}},
    };
    for (const Case& c : cases)
        run(c);
}

// Bar 4 (or bar 2) copied and pasted before bar 3 or bar 2, or bar 1 pasted over bar 3: the bar after the pasted one
// plays as it did, whatever the pasted bar set and the replaced one had set.
TEST(PasteBars, TheBarAfterThePastedOnesKeepsWhatEachTrackPlayedItWith)
{
    const auto paste = [](int track, int from, bool allTracks, int at, BarPlacement placement) {
        return [=](Json& d) {
            const Json payload = tesk::editing::copyBars(d, track, from, from, allTracks);
            tesk::editing::pasteBars(d, track, at, 1, placement, payload);
        };
    };
    const Case cases[] = {
        {"an instrument and a volume pasted before bar 3 give back bar 2's instrument and the channel's volume",
         [](Json& d) {
             put(d, 0, 1, 0, mix({{"instrument", mixItem(40)}}));
             put(d, 0, 3, 1, mix({{"instrument", mixItem(50)}, {"volume", mixItem(10)}}));
         },
         paste(0, 3, false, 2, BarPlacement::BeforeSelection),
         {"0/2/0 instrument=40", "0/3/1 instrument=50", "0/3/1 volume=10", "0/4/0 instrument=40",
          "0/4/0 volume=13", "0/5/1 instrument=50", "0/5/1 volume=10"},
         {{9600, {50, 30}, {80, 104}, {64, 64}}, {12480, {40, 30}, {104, 104}, {64, 64}}}},
        {"bar 1 pasted over bar 3, which set an instrument",
         [](Json& d) { put(d, 0, 2, 2, mix({{"instrument", mixItem(40)}})); },
         paste(0, 0, false, 2, BarPlacement::AtSelection), {"0/4/0 instrument=40"},
         {{11520, {30, 30}, {104, 104}, {64, 64}}, {12480, {40, 30}, {104, 104}, {64, 64}}}},
        {"a volume for all tracks pasted before bar 2 ends there on every track",
         [](Json& d) { put(d, 1, 3, 0, mix({{"volume", mixItem(10, true)}})); },
         paste(0, 3, true, 1, BarPlacement::BeforeSelection),
         {"0/3/0 volume=13", "1/2/0 volume=10 (all)", "1/3/0 volume=13", "1/5/0 volume=10 (all)"},
         {{4800, {30, 30}, {80, 80}, {64, 64}}, {8640, {30, 30}, {104, 104}, {64, 64}},
          {16320, {30, 30}, {80, 80}, {64, 64}}}},
        {"the volume for all tracks heard before comes back as one",
         [](Json& d) {
             put(d, 1, 0, 0, mix({{"volume", mixItem(12, true)}}));
             put(d, 0, 3, 0, mix({{"volume", mixItem(6, true)}}));
         },
         paste(0, 3, true, 2, BarPlacement::BeforeSelection),
         {"0/3/0 volume=6 (all)", "0/4/0 volume=12 (all)", "0/5/0 volume=6 (all)", "1/1/0 volume=12 (all)"},
         {{8640, {30, 30}, {48, 48}, {64, 64}}, {12480, {30, 30}, {96, 96}, {64, 64}}}},
        {"a paste that changes nothing the bar after hears adds nothing",
         [](Json& d) { put(d, 0, 0, 0, mix({{"instrument", mixItem(40)}})); },
         paste(0, 0, false, 2, BarPlacement::BeforeSelection), {"0/1/0 instrument=40", "0/3/0 instrument=40"},
         {{12480, {40, 30}, {104, 104}, {64, 64}}}},
    };
    for (const Case& c : cases)
        run(c);
}

// A bar that a file keeps with nothing written holds one empty beat, which may carry a change: the lead's bars of
// quarterScore(4) play on, the other track's bars each hold one empty beat, the first of which sets instrument 40
// for its track and volume 5 for all tracks, and the lead's bar 3 sets instrument 25 and volume 7 for all. Bar 1
// deleted, cut, or replaced by bar 3, the bar after it still starts with what each track played it with.
TEST(BarEdits, AtTheSongsStartABarOfOneEmptyBeatKeepsWhatEachTrackHeard)
{
    const auto pasteBarThreeOverBarOne = [](Json& d) {
        tesk::editing::pasteBars(d, 0, 0, 1, BarPlacement::AtSelection, tesk::editing::copyBars(d, 0, 2, 2, true));
    };
    const struct {
        const char* name;
        std::function<void(Json&)> edit;
        std::vector<Mix> mixes;
    } cases[] = {
        {"bar 1 deleted", [](Json& d) { tesk::editing::deleteBar(d, 0, true); },
         {{960, {30, 40}, {40, 40}, {64, 64}}, {4800, {25, 40}, {56, 56}, {64, 64}}}},
        {"bar 1 cut", [](Json& d) { tesk::editing::cutBars(d, 0, 0); },
         {{960, {30, 40}, {40, 40}, {64, 64}}, {4800, {25, 40}, {56, 56}, {64, 64}}}},
        {"bars 1-2 cut", [](Json& d) { tesk::editing::cutBars(d, 0, 1); },
         {{960, {25, 40}, {56, 56}, {64, 64}}}},
        {"bar 3 pasted over bar 1", pasteBarThreeOverBarOne,
         {{960, {25, 30}, {56, 56}, {64, 64}}, {4800, {30, 40}, {40, 40}, {64, 64}},
          {8640, {25, 40}, {56, 56}, {64, 64}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json document = quarterScore(4);
        Json empty = kind("Beat");
        empty["duration"] = duration(4);
        for (int bar = 0; bar < 4; ++bar)
            measureOf(document, 1, bar)["voices"][0]["beats"] = Json::array({empty});
        tesk::editing::stampTimeline(document);
        put(document, 1, 0, 0, mix({{"instrument", mixItem(40)}, {"volume", mixItem(5, true)}}));
        put(document, 0, 2, 0, mix({{"instrument", mixItem(25)}, {"volume", mixItem(7, true)}}));
        ASSERT_NO_THROW(c.edit(document));
        for (const Mix& expected : c.mixes)
            EXPECT_EQ(mixAt(document, expected.tick), expected);
        expectConsistent(tesk::Score(Json(document)));
    }
}

}
