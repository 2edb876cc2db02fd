#include "editing/song_wide_changes.h"

#include "edit_host_fixture.h"
#include "editing/bar_structure.h"
#include "editing/clipboard/bar_clipboard.h"
#include "playback/mix_automation.h"
#include "tests/common/voice_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace tesk::testing;
using tesk::Json;

// Three tracks, three bars of 4/4 (from ticks 960, 4800 and 8640):
//   track 0: bar 1 eight eighths (960, 1440, 1920, 2400, 2880, 3360, 3840, 4320), bars 2 and 3 four quarters;
//   track 1: a whole note in bar 1 (960), nothing in bar 2, a whole note in bar 3 (8640);
//   track 2: bar 1 a half rest and a half note (960, 2880), nothing in bar 2, a whole note in bar 3 (8640).
Json threeTracks()
{
    ScoreBuilder builder;
    builder.track().track();
    builder.bar().onTrack(0).beats(8, beat(duration(8), {note(1, 3)}));
    builder.onTrack(1).beat(beat(duration(1), {note(2, 5)}));
    builder.onTrack(2).beat(rest(duration(2))).beat(beat(duration(2), {note(3, 7)}));
    builder.bar().onTrack(0).beats(4, beat(duration(4), {note(1, 3)}));
    builder.bar().onTrack(0).beats(4, beat(duration(4), {note(1, 3)}));
    builder.onTrack(1).beat(beat(duration(1), {note(2, 5)}));
    builder.onTrack(2).beat(beat(duration(1), {note(3, 7)}));
    return builder.take();
}

Json& beatAt(Json& document, int track, int bar, int index, int voice = 0)
{
    return measureOf(document, track, bar)["voices"][std::size_t(voice)]["beats"][std::size_t(index)];
}

Json& changeAt(Json& document, int track, int bar, int index)
{
    return beatAt(document, track, bar, index)["effect"]["mixTableChange"];
}

// The items of a change (or of a later tempo in it) at a place, with " at +ticks" when it is heard after its beat's
// start.
void describe(const Json& change, const std::string& place, std::vector<std::string>& found)
{
    for (const char* key : {"tempo", "volume", "balance", "instrument"}) {
        if (!change.contains(key) || !change[key].is_object())
            continue;
        std::string text = place + " " + key + "=" + std::to_string(change[key]["value"].get<int>());
        if (change[key]["allTracks"].get<bool>())
            text += " (all)";
        if (change[key]["duration"].get<int>() != 0)
            text += " ramp " + std::to_string(change[key]["duration"].get<int>());
        if (std::string(key) == "tempo")
            text += " \"" + change["tempoName"].get<std::string>() + "\"" + (change["hideTempo"].get<bool>() ? " hidden" : "");
        if (change.value("_gpifOffset", 0) != 0)
            text += " at +" + std::to_string(change["_gpifOffset"].get<int>());
        found.push_back(text);
    }
}

// Every mix-table item on the tracks other than `skipped`, as "track/bar/beat kind=value", with the marks that
// matter: "(all)" for a level meant for all tracks, a ramp, a tempo's name and whether it is shown.
std::vector<std::string> items(const Json& document, int skipped)
{
    std::vector<std::string> found;
    const Json& tracks = document["song"]["tracks"];
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        if (int(t) == skipped)
            continue;
        for (std::size_t bar = 0; bar < tracks[t]["measures"].size(); ++bar)
            for (const Json& voice : tracks[t]["measures"][bar]["voices"])
                for (std::size_t b = 0; b < voice["beats"].size(); ++b) {
                    const Json& change = voice["beats"][b]["effect"]["mixTableChange"];
                    if (!change.is_object())
                        continue;
                    const std::string place = std::to_string(t) + "/" + std::to_string(bar + 1) + "/" + std::to_string(b);
                    describe(change, place, found);
                    if (change.contains("_gpifLaterTempos"))
                        for (const Json& later : change["_gpifLaterTempos"])
                            describe(later, place + " later", found);
                }
    }
    return found;
}

struct CarryCase {
    const char* name;
    int removed;
    std::function<void(Json&)> setUp;
    std::vector<std::string> expected;  // the items on the other tracks afterwards
    std::set<int> changedTracks;
    std::size_t unplaced = 0;
    // A voice that had to give the change a beat: track, bar (from 0), the first voice afterwards.
    std::optional<std::tuple<int, int, std::string>> voice = std::nullopt;
};

// Ticks in threeTracks: bar 1 from 960 (its eighths every 480), bar 2 from 4800, bar 3 from 8640.
TEST(CarrySongWideChanges, EachChangeComesOnABeatOfAnotherTrackAtTheTimeItWasHeard)
{
    const CarryCase cases[] = {
        {"a tempo on a beat another track also starts comes on that beat", 0,
         [](Json& d) { changeAt(d, 0, 0, 4) = tempoChange(150); }, {"2/1/1 tempo=150 \"\""}, {2}},
        {"a tempo between the other tracks' beats goes on a rest cut at its time", 0,
         [](Json& d) { changeAt(d, 0, 0, 2) = tempoChange(150); }, {"2/1/1 tempo=150 \"\""}, {2}, 0,
         std::make_tuple(2, 0, "r4 r4 2(3:7)")},
        {"with no rest sounding then, a beat of notes is cut there and its notes tied on", 0,
         [](Json& d) { changeAt(d, 0, 0, 5) = tempoChange(150); }, {"1/1/2 tempo=150 \"\""}, {1}, 0,
         std::make_tuple(1, 0, "8(2:5) 2(2:t5) 4.(2:t5)")},
        {"on a seven-string part the note cut on its lowest string is tied on there", 0,
         [](Json& d) {
             Json& strings = d["song"]["tracks"][1]["strings"];
             Json seventh = strings.back();
             seventh["number"] = 7;
             seventh["value"] = 35;
             strings.push_back(seventh);
             d["song"]["tracks"][1]["measures"][0]["voices"][0]["beats"][0]["notes"][0]["string"] = 7;
             changeAt(d, 0, 0, 5) = tempoChange(150);
         },
         {"1/1/2 tempo=150 \"\""}, {1}, 0, std::make_tuple(1, 0, "8(7:5) 2(7:t5) 4.(7:t5)")},
        {"a track without a beat anywhere is filled with rests rather than a note cut", 0,
         [](Json& d) {
             for (Json& measure : d["song"]["tracks"][2]["measures"])
                 for (Json& voice : measure["voices"])
                     voice["beats"] = Json::array();
             changeAt(d, 0, 0, 2) = tempoChange(150);
         },
         {"2/1/1 tempo=150 \"\""}, {2}, 0, std::make_tuple(2, 0, "r4 r2.")},
        {"the cut rest keeps its own change on its first piece", 0,
         [](Json& d) {
             changeAt(d, 0, 0, 2) = tempoChange(150);
             Json own = kind("MixTableChange");
             own["instrument"] = mixItem(30);
             changeAt(d, 2, 0, 0) = own;
         },
         {"2/1/0 instrument=30", "2/1/1 tempo=150 \"\""}, {2}},
        {"in a bar where no other track has a beat, an empty first voice is filled with rests", 0,
         [](Json& d) { changeAt(d, 0, 1, 1) = tempoChange(150); }, {"1/2/1 tempo=150 \"\""}, {1}, 0,
         std::make_tuple(1, 1, "r4 r2.")},
        {"two tempos in such a bar both keep their times", 0,
         [](Json& d) {
             changeAt(d, 0, 1, 1) = tempoChange(150);
             changeAt(d, 0, 1, 2) = tempoChange(170);
         },
         {"1/2/1 tempo=150 \"\"", "1/2/2 tempo=170 \"\""}, {1}, 0, std::make_tuple(1, 1, "r4 r4 r2")},
        {"a level for all tracks on the last beat of the song keeps its time", 0,
         [](Json& d) {
             Json change = kind("MixTableChange");
             change["balance"] = mixItem(5, true);
             changeAt(d, 0, 2, 3) = change;
         },
         {"1/3/1 balance=5 (all)"}, {1}, 0, std::make_tuple(1, 2, "2.(2:5) 4(2:t5)")},
        {"a later track's tempo at the same time is the one heard and stays", 0,
         [](Json& d) {
             changeAt(d, 0, 0, 0) = tempoChange(150);
             changeAt(d, 2, 0, 0) = tempoChange(100);
         },
         {"2/1/0 tempo=100 \"\""}, {}},
        {"an earlier track's tempo at the same time gives way to the removed one's", 2,
         [](Json& d) {
             changeAt(d, 0, 0, 0) = tempoChange(100);
             changeAt(d, 2, 0, 0) = tempoChange(150);
         },
         {"0/1/0 tempo=150 \"\""}, {0}},
        {"a beat whose change an import placed after its start is not cut", 0,
         [](Json& d) {
             Json level = kind("MixTableChange");
             level["balance"] = mixItem(5, true);
             changeAt(d, 0, 0, 2) = level;
             // An imported change between beats: the rest at 960 carries a level heard at 2400.
             level["balance"] = mixItem(7, true);
             level["_gpifOffset"] = 1440;
             changeAt(d, 2, 0, 0) = level;
         },
         {"1/1/1 balance=5 (all)", "2/1/0 balance=7 (all) at +1440"}, {1}, 0,
         std::make_tuple(1, 0, "4(2:5) 2.(2:t5)")},
        {"levels for all tracks go, the track's own level and instrument stay with it", 0,
         [](Json& d) {
             Json change = kind("MixTableChange");
             change["volume"] = mixItem(10);
             change["balance"] = mixItem(5, true);
             change["instrument"] = mixItem(30);
             changeAt(d, 0, 0, 4) = change;
         },
         {"2/1/1 balance=5 (all)"}, {2}},
        {"a tempo keeps its ramp, its name and whether it is shown", 0,
         [](Json& d) {
             Json change = tempoChange(150);
             change["tempo"]["duration"] = 4;
             change["tempoName"] = "Fast";
             changeAt(d, 0, 0, 4) = change;
             Json hidden = tempoChange(120);
             hidden["hideTempo"] = true;
             changeAt(d, 0, 1, 1) = hidden;
         },
         {"1/2/1 tempo=120 \"\" hidden", "2/1/1 tempo=150 ramp 4 \"Fast\""}, {1, 2}},
        {"a change the receiving beat already has of another kind stays beside the tempo", 0,
         [](Json& d) {
             changeAt(d, 0, 0, 4) = tempoChange(150);
             Json own = kind("MixTableChange");
             own["volume"] = mixItem(9);
             changeAt(d, 2, 0, 1) = own;
         },
         {"2/1/1 tempo=150 \"\"", "2/1/1 volume=9"}, {2}},
        {"tempos an import kept inside one beat each come at their own time", 0,
         [](Json& d) {
             Json change = tempoChange(100);
             Json later = {{"_gpifOffset", 1200}, {"tempo", mixItem(130)}, {"tempoName", ""}, {"hideTempo", false}};
             change["_gpifLaterTempos"] = Json::array({later});
             changeAt(d, 0, 0, 0) = change;
         },
         {"1/1/0 tempo=100 \"\"", "2/1/2 tempo=130 \"\""}, {1, 2}, 0, std::make_tuple(2, 0, "r4 r16 r8. 2(3:7)")},
        {"a track's own level on the beat the removed track's level for all tracks shared still wins over it", 0,
         [](Json& d) {
             Json all = kind("MixTableChange");
             all["volume"] = mixItem(10, true);
             changeAt(d, 0, 0, 0) = all;
             Json own = kind("MixTableChange");
             own["volume"] = mixItem(14);
             changeAt(d, 1, 0, 0) = own;
         },
         {"1/1/0 volume=14", "2/1/0 volume=10"}, {2}},
        {"a track's own level the removed track's level overrode takes the level for all tracks after it", 2,
         [](Json& d) {
             Json own = kind("MixTableChange");
             own["volume"] = mixItem(14);
             changeAt(d, 0, 0, 0) = own;
             Json all = kind("MixTableChange");
             all["volume"] = mixItem(10, true);
             changeAt(d, 2, 0, 0) = all;
         },
         {"0/1/0 volume=14", "1/1/0 volume=10 (all)"}, {1}},
        {"a tempo ten ticks into the bar has no beat anywhere and is not placed", 0,
         [](Json& d) {
             Json change = tempoChange(150);
             change["_gpifOffset"] = 10;
             changeAt(d, 0, 0, 0) = change;
         },
         {}, {}, 1},
    };
    for (const CarryCase& c : cases) {
        SCOPED_TRACE(c.name);
        Json document = threeTracks();
        c.setUp(document);
        const tesk::editing::CarriedChanges carried =
            tesk::editing::carrySongWideChanges(document, [&c](int track, int) { return track == c.removed; });
        EXPECT_EQ(items(document, c.removed), c.expected);
        EXPECT_EQ(carried.changedTracks, c.changedTracks);
        EXPECT_EQ(carried.unplaced.size(), c.unplaced);
        if (c.voice) {
            const auto& [track, bar, text] = *c.voice;
            EXPECT_EQ(beatsText(measureOf(document, track, bar), 0), text);
        }
        expectConsistent(tesk::Score(Json(document)));
    }
}

// Removing a track through the command: the score keeps its tempo on the track that stays, the step holds the
// removed track and the one changed bar, and one undo gives everything back.
TEST(TrackCommand, RemovingATrackKeepsTheSongsTempoAndOneUndoGivesEverythingBack)
{
    Json document = threeTracks();
    changeAt(document, 0, 0, 4) = tempoChange(150);
    document["song"]["lyrics"]["trackChoice"] = 3;
    RecordingHost host(document);
    const std::string before = host.score->document.dump();
    host.page().currentTrack = 0;

    tesk::editing::trackCommand(host, QStringLiteral("Track_Remove"));
    ASSERT_EQ(host.stack.entries.size(), 1u);
    const Json& after = host.score->document;
    ASSERT_EQ(after["song"]["tracks"].size(), 2u);
    EXPECT_EQ(items(after, -1), std::vector<std::string>{"1/1/1 tempo=150 \"\""});
    EXPECT_EQ(after["song"]["tracks"][1]["number"], 2);
    EXPECT_EQ(after["song"]["lyrics"]["trackChoice"], 2);
    expectConsistent(*host.score);
    EXPECT_EQ(host.score->tracks[1].measures[0].beats[1].tempo, 150) << "the compiled bar follows";
    const std::string removed = host.score->document.dump();

    expectUndoAndRedoSwap(host, before, removed);
}

// A removal that would drop a tempo asks first, naming its bar: Cancel leaves the score as it was, going on removes
// the track and the tempo with it.
TEST(TrackCommand, ARemovalThatDropsATempoAsksFirstNamingItsBar)
{
    Json document = threeTracks();
    Json change = tempoChange(150);
    change["_gpifOffset"] = 10;
    changeAt(document, 0, 1, 0) = change;
    document["song"]["tracks"][0]["name"] = "Lead";
    RecordingHost host(document);
    const std::string before = host.score->document.dump();
    host.page().currentTrack = 0;

    tesk::editing::trackCommand(host, QStringLiteral("Track_Remove"));
    EXPECT_TRUE(host.saw("confirm Remove Track: Track 1 (Lead) carries tempo or mixer changes for the whole song in "
                         "bar\u00a02 that no other track can take at their time. Removing the track drops them. Remove "
                         "it anyway? [Remove Track]"));
    EXPECT_TRUE(host.stack.entries.empty());
    EXPECT_EQ(host.score->document.dump(), before);

    host.confirmed = true;
    tesk::editing::trackCommand(host, QStringLiteral("Track_Remove"));
    ASSERT_EQ(host.stack.entries.size(), 1u);
    EXPECT_EQ(host.score->document["song"]["tracks"].size(), 2u);
    EXPECT_TRUE(items(host.score->document, -1).empty());
}

// The volume each track plays at from a tick on, as playback's mix automation reads the score.
std::vector<int> volumesAt(const Json& document, std::int64_t tick)
{
    const tesk::Score score{Json(document)};
    const tesk::mixing::Automation automation = tesk::buildMixAutomation(score);
    std::vector<int> volumes;
    for (const tesk::mixing::TrackLanes& lanes : automation.tracks)
        volumes.push_back(static_cast<int>(lanes[tesk::mixing::LaneKey::Volume].valueAt(tick)));
    return volumes;
}

// Where no beat can start at a removed track's change (ten ticks into bar 1, a length no file writes), the change
// keeps its time inside a beat sounding then: the first without a change of its own, else beside the change of the
// first, as a further change inside that beat, noted as handed on by a removed track. Each change keeps its time
// when those tracks go in turn.
TEST(KeepBetweenBeats, AChangeNoBeatCanStartAtStaysInsideABeatSoundingThenBesideWhatThatBeatChanges)
{
    const auto own = [](const char* key, int value) {
        Json change = kind("MixTableChange");
        change[key] = mixItem(value);
        return change;
    };
    const auto tenTicksIn = [](Json change) {
        change["_gpifOffset"] = 10;
        return change;
    };
    Json tempoAndVolume = tempoChange(150);
    tempoAndVolume["volume"] = mixItem(12, true);
    const struct {
        const char* name;
        std::function<void(Json&)> setUp;
        std::vector<std::string> expected;  // after removing track 1
    } cases[] = {
        {"in the whole note of track 2", [](Json&) {}, {"0/1/0 tempo=150 \"\" at +10"}},
        {"in the half rest of track 3, the whole note setting its own volume",
         [&](Json& d) { changeAt(d, 1, 0, 0) = own("volume", 9); }, {"0/1/0 volume=9", "1/1/0 tempo=150 \"\" at +10"}},
        {"beside the whole note's own volume where every beat sounding then has a change",
         [&](Json& d) {
             changeAt(d, 1, 0, 0) = own("volume", 9);
             changeAt(d, 2, 0, 0) = own("instrument", 30);
         },
         {"0/1/0 volume=9", "0/1/0 later tempo=150 \"\" at +10", "1/1/0 instrument=30"}},
        {"beside the whole note's own tempo, a tempo and a volume for all tracks as one",
         [&](Json& d) {
             changeAt(d, 1, 0, 0) = tempoChange(90);
             changeAt(d, 2, 0, 0) = own("instrument", 30);
             changeAt(d, 0, 0, 0) = tenTicksIn(tempoAndVolume);
         },
         {"0/1/0 tempo=90 \"\"", "0/1/0 later tempo=150 \"\" at +10", "0/1/0 later volume=12 (all) at +10",
          "1/1/0 instrument=30"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json document = threeTracks();
        changeAt(document, 0, 0, 0) = tenTicksIn(tempoChange(150));
        c.setUp(document);
        const std::vector<int> before = volumesAt(document, 970);
        std::set<int> lost;
        ASSERT_TRUE(tesk::editing::removeTrack(document, 0, &lost).has_value());
        EXPECT_TRUE(lost.empty());
        EXPECT_EQ(items(document, -1), c.expected);
        for (const Json& track : document["song"]["tracks"]) {
            const Json& change = track["measures"][0]["voices"][0]["beats"][0]["effect"]["mixTableChange"];
            if (!change.is_object())
                continue;
            for (const Json& kept : change.contains("_gpifOffset") ? Json::array({change})
                                                                   : change.value("_gpifLaterTempos", Json::array()))
                EXPECT_EQ(tesk::handingEdit(kept), tesk::HandingEdit::TrackRemoval);
        }
        const std::vector<int> after = volumesAt(document, 970);
        EXPECT_EQ(after, std::vector<int>(before.begin() + 1, before.end())) << "each track's volume as before";
        EXPECT_EQ(tesk::Score(Json(document)).tracks.size(), 2u);
        expectConsistent(tesk::Score(Json(document)));

        // The track that keeps the change goes too: the last one keeps it at its time.
        ASSERT_TRUE(tesk::editing::removeTrack(document, 0, &lost).has_value());
        EXPECT_TRUE(lost.empty());
        std::vector<std::string> left;
        for (const std::string& item : items(document, -1))
            if (item.find("tempo=150") != std::string::npos)
                left.push_back(item);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_NE(left.front().find("tempo=150 \"\" at +10"), std::string::npos) << left.front();
    }
}

// Bars deleted or cut hand the tempo and levels for all tracks they carried to the bar after them, so that every
// later bar plays as before; threeTracks' bar 2 (4800-8640) carries them, the bar after it starts at 8640 and, once
// bar 2 is gone, at 4800.
TEST(DeleteBar, TheBarAfterKeepsTheTempoAndLevelsTheDeletedBarsGaveIt)
{
    struct Case {
        const char* name;
        std::function<void(Json&)> setUp;
        int cutFrom;  // from 0, the first of two bars cut out of four; -1 for bar 2 deleted out of three
        std::vector<std::string> expected;
        std::vector<int> volumes;  // of each track from the bar after on, which the score gave before (x8)
    } const cases[] = {
        {"a tempo goes to the first beat of the bar after",
         [](Json& d) { changeAt(d, 0, 1, 2) = tempoChange(150); }, -1, {"0/2/0 tempo=150 \"\""}, {104, 104, 104}},
        {"of two tempos the later one goes, without its ramp",
         [](Json& d) {
             changeAt(d, 0, 1, 0) = tempoChange(150);
             Json ramp = tempoChange(170);
             ramp["tempo"]["duration"] = 2;
             changeAt(d, 0, 1, 3) = ramp;
         },
         -1, {"0/2/0 tempo=170 \"\""}, {104, 104, 104}},
        {"a tempo the bar after sets itself stays alone",
         [](Json& d) {
             changeAt(d, 0, 1, 1) = tempoChange(150);
             changeAt(d, 1, 2, 0) = tempoChange(100);
         },
         -1, {"1/2/0 tempo=100 \"\""}, {104, 104, 104}},
        {"a tempo the bars before already set is not written again",
         [](Json& d) {
             changeAt(d, 0, 0, 0) = tempoChange(150);
             changeAt(d, 0, 1, 1) = tempoChange(150);
         },
         -1, {"0/1/0 tempo=150 \"\""}, {104, 104, 104}},
        {"a level for all tracks goes to the first track's first beat",
         [](Json& d) {
             Json all = kind("MixTableChange");
             all["volume"] = mixItem(10, true);
             changeAt(d, 0, 1, 1) = all;
         },
         -1, {"0/2/0 volume=10 (all)"}, {80, 80, 80}},
        {"a track's own level at the start of the bar after still wins over it",
         [](Json& d) {
             Json all = kind("MixTableChange");
             all["volume"] = mixItem(10, true);
             changeAt(d, 0, 1, 1) = all;
             Json own = kind("MixTableChange");
             own["volume"] = mixItem(14);
             changeAt(d, 0, 2, 0) = own;
         },
         -1, {"0/2/0 volume=14", "1/2/0 volume=10", "2/2/0 volume=10"}, {112, 80, 80}},
        {"a track's own level in the deleted bar goes on at the bar after, on that track",
         [](Json& d) {
             Json own = kind("MixTableChange");
             own["volume"] = mixItem(14);
             changeAt(d, 0, 1, 1) = own;
         },
         -1, {"0/2/0 volume=14"}, {112, 104, 104}},
        {"a tempo in cut bars goes to the bar after them",
         [](Json& d) {
             changeAt(d, 0, 0, 0) = tempoChange(150);
             changeAt(d, 0, 1, 2) = tempoChange(90);
         },
         1, {"0/1/0 tempo=150 \"\"", "0/2/0 tempo=90 \"\""}, {104, 104, 104}},
        {"cutting the last bars leaves nothing to give",
         [](Json& d) { changeAt(d, 0, 2, 2) = tempoChange(90); }, 2, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json document = threeTracks();
        if (c.cutFrom >= 0) {
            // A fourth bar after bar 3, a quarter on each track, so that cutting bars 2 and 3 leaves a bar after them.
            document["song"]["measureHeaders"].push_back(document["song"]["measureHeaders"][2]);
            for (Json& track : document["song"]["tracks"])
                track["measures"].push_back(track["measures"][0]);
            tesk::editing::stampTimeline(document);
        }
        c.setUp(document);
        if (c.cutFrom >= 0)
            tesk::editing::cutBars(document, c.cutFrom, c.cutFrom + 1);
        else
            tesk::editing::deleteBar(document, 1, true);
        EXPECT_EQ(items(document, -1), c.expected);
        if (!c.volumes.empty()) {
            EXPECT_EQ(volumesAt(document, 4800), c.volumes);
        }
        expectConsistent(tesk::Score(Json(document)));
    }
}

// Bar > Delete Bar through the command: the tempo goes on at the bar after, and one undo gives everything back.
TEST(DeleteBar, TheCommandKeepsTheTempoAndOneUndoGivesItBack)
{
    Json document = threeTracks();
    changeAt(document, 0, 1, 2) = tempoChange(150);
    RecordingHost host(document);
    const std::string before = host.score->document.dump();
    tesk::editing::setPageCursor(host.page(), {0, 1, 0, 0, 1});
    tesk::editing::barCommand(host, QStringLiteral("Bar_Delete"));
    ASSERT_EQ(host.stack.entries.size(), 1u);
    EXPECT_EQ(items(host.score->document, -1), std::vector<std::string>{"0/2/0 tempo=150 \"\""});
    expectUndoAndRedoSwap(host, before, host.score->document.dump());
}

}
